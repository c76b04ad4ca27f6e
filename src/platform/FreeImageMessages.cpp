#include "platform/FreeImageMessages.h"

#include <FreeImage.h>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace tavol {

namespace {

thread_local FreeImageMessages* t_collector = nullptr;

void receiveMessage(FREE_IMAGE_FORMAT, const char* message)
{
    FreeImageMessages::receive(message);
}

// A file can make a plugin say the same thing thousands of times; a reason needs the first few.
constexpr size_t kMaxKept = 2000;

// libtiff, which FreeImage reads TIFF files with, reports through handlers of its own that print
// to stderr unless replaced (a plain TIFF makes it print a line for each EXIF tag it does not
// know). Its messages go where FreeImage's go.
using TiffHandler = void (*)(const char* module, const char* format, va_list arguments);

void receiveTiffMessage(const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    FreeImageMessages::receive(module && *module ? (std::string(module) + ": " + text).c_str() : text);
}

void routeTiffMessages()
{
    // Found in the process, where FreeImage brought it; without it there is nothing to route.
    using Setter = TiffHandler (*)(TiffHandler);
    for (const char* name : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"})
        if (auto set = reinterpret_cast<Setter>(::dlsym(RTLD_DEFAULT, name)))
            set(&receiveTiffMessage);
}

} // namespace

void FreeImageMessages::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_SetOutputMessage(&receiveMessage);
        routeTiffMessages();
    });
}

FreeImageMessages::FreeImageMessages() : m_outer(t_collector)
{
    install();
    t_collector = this;
}

FreeImageMessages::~FreeImageMessages()
{
    t_collector = m_outer;
}

void FreeImageMessages::receive(const char* message)
{
    FreeImageMessages* collector = t_collector;
    if (!collector || !message || collector->m_text.size() >= kMaxKept)
        return;
    // Looking at a file's header and then reading it fail alike: once is enough to tell.
    if (!collector->m_text.empty() && collector->m_text.ends_with(message))
        return;
    if (!collector->m_text.empty())
        collector->m_text += "; ";
    collector->m_text += message;
}

std::string FreeImageMessages::reason(const std::string& sentence) const
{
    return m_text.empty() ? sentence : sentence + " FreeImage: " + m_text;
}

} // namespace tavol
