#include "cli/CliApp.h"

#include "cli/CompositionJson.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "platform/MessageService.h"

#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace tavol {

namespace {

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;
};

// Options named in `valued` take the next argument as their value.
Arguments parse(const std::vector<std::string>& args, size_t from, const std::set<std::string>& valued)
{
    Arguments out;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (!valued.count(a)) {
                out.error = "unknown option " + a;
                return out;
            }
            if (i + 1 >= args.size()) {
                out.error = "option " + a + " needs a value";
                return out;
            }
            out.options[a] = args[++i];
        } else {
            out.positional.push_back(a);
        }
    }
    return out;
}

int openExit(CTavolDoc::OpenResult result)
{
    switch (result) {
    case CTavolDoc::OpenResult::Opened: return CliApp::Done;
    case CTavolDoc::OpenResult::PictureMissing: return CliApp::Failed;
    case CTavolDoc::OpenResult::CannotOpen:
    case CTavolDoc::OpenResult::Malformed: return CliApp::BadInput;
    }
    return CliApp::Failed;
}

// "29.7x21": both sizes in centimetres, above 0.
bool parsePaper(const std::string& text, double& width, double& height)
{
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    size_t usedW = 0, usedH = 0;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (!parseLeadingDouble(w, width, nullptr, &usedW) || !parseLeadingDouble(h, height, nullptr, &usedH))
        return false;
    return usedW == w.size() && usedH == h.size() && std::isfinite(width) && std::isfinite(height) && width > 0 &&
           height > 0;
}

} // namespace

CliApp::CliApp(MessageService& messages) : m_messages(messages) {}

std::string CliApp::usage()
{
    return "usage:\n"
           "  tavol-cli info FILE.tavol\n"
           "  tavol-cli new -o OUT.tavol [--paper WxH] PICTURE...\n"
           "  tavol-cli save FILE.tavol -o OUT.tavol\n";
}

int CliApp::run(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fputs(usage().c_str(), stderr);
        return BadInput;
    }
    const std::string& command = args[0];
    if (command == "info")
        return info(args);
    if (command == "new")
        return create(args);
    if (command == "save")
        return save(args);
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(usage().c_str(), stdout);
        return Done;
    }
    std::fprintf(stderr, "tavol-cli: unknown command %s\n%s", command.c_str(), usage().c_str());
    return BadInput;
}

int CliApp::info(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {});
    if (!a.error.empty() || a.positional.size() != 1) {
        std::fprintf(stderr, "tavol-cli: %s\n%s", a.error.empty() ? "info takes one composition" : a.error.c_str(),
                     usage().c_str());
        return BadInput;
    }
    CTavolDoc doc(m_messages);
    if (!doc.OnOpenDocument(a.positional[0]))
        return openExit(doc.lastOpenResult());
    std::printf("%s\n", compositionJson(doc).c_str());
    return Done;
}

int CliApp::create(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {"-o", "--paper"});
    if (!a.error.empty() || !a.options.count("-o")) {
        std::fprintf(stderr, "tavol-cli: %s\n%s", a.error.empty() ? "new needs -o OUT.tavol" : a.error.c_str(),
                     usage().c_str());
        return BadInput;
    }
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    if (a.options.count("--paper")) {
        double w = 0, h = 0;
        if (!parsePaper(a.options.at("--paper"), w, h)) {
            std::fprintf(stderr, "tavol-cli: --paper takes WIDTHxHEIGHT in centimetres, both above 0\n");
            return BadInput;
        }
        doc.setPaperSize(w, h);
    }
    for (const std::string& picture : a.positional) {
        // Like a picture dropped from the browser, the composition names it by its full path.
        const std::string full = QFileInfo(QString::fromStdString(picture)).absoluteFilePath().toStdString();
        if (!doc.addImage(full))
            return Failed;
    }
    return doc.OnSaveDocument(a.options.at("-o")) ? Done : Failed;
}

int CliApp::save(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {"-o"});
    if (!a.error.empty() || a.positional.size() != 1 || !a.options.count("-o")) {
        std::fprintf(stderr, "tavol-cli: %s\n%s", a.error.empty() ? "save takes one composition and -o OUT.tavol" : a.error.c_str(),
                     usage().c_str());
        return BadInput;
    }
    CTavolDoc doc(m_messages);
    if (!doc.OnOpenDocument(a.positional[0]))
        return openExit(doc.lastOpenResult());
    return doc.OnSaveDocument(a.options.at("-o")) ? Done : Failed;
}

} // namespace tavol
