#pragma once

#include "platform/Rect.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavol {

class CTavolDoc;

// Finds the files of missing pictures again by their names, for relinking: in one folder, or in
// folders and all their subfolders; and chooses among the files found by what the composition
// knows beyond the names (choose: pure, so the dialog and the command line only show its answer). Core code, any thread; the desktop runs a search on a thread
// of its own and shows its progress, the command line runs it in place.
class PictureFinder {
public:
    // Each of names found under the roots and their subfolders: the paths of every regular file
    // of that exact name, sorted, none twice. Folders that cannot be read are passed over, links
    // to folders are not followed (no loops, no search of half the disk through a link); a folder
    // reached twice is searched once. cancel, when set, ends the search early with what was found
    // so far; progress(folders, found) is called now and then from the searching thread.
    using Found = std::map<std::string, std::vector<std::string>>;
    static Found search(const std::vector<std::string>& names, const std::vector<std::string>& roots,
                        const std::atomic<bool>* cancel = nullptr,
                        const std::function<void(int folders, int found)>& progress = {});

    // The file names of the composition's missing pictures (each once).
    static std::vector<std::string> missingNames(const CTavolDoc& doc);
    // The missing pictures of the composition whose file names are regular files in folder
    // (not its subfolders), with those files' paths.
    static std::vector<std::pair<int, std::string>> inFolder(const CTavolDoc& doc, const std::string& folder);

    // A file found for a missing picture: its path, the size its file stores (0 x 0 when its
    // header cannot be read) and when it last changed (seconds since the epoch).
    struct Candidate {
        std::string path;
        int width = 0, height = 0;
        long long modified = 0;
        friend bool operator==(const Candidate&, const Candidate&) = default;
    };
    using Candidates = std::map<std::string, std::vector<Candidate>>; // by file name
    // What the composition tells of a missing picture beyond its name.
    struct Wanted {
        int index = -1;
        std::string name;
        int quarterTurns = 0;
        bool cropped = false;
        IntRect crop;                          // in the picture's pixels after its quarter turns
        int formerWidth = 0, formerHeight = 0; // as its file stored it; 0 x 0 when not known
    };
    // A missing picture and the files that may be it.
    struct Open {
        int index = -1;
        std::string name;
        std::vector<Candidate> candidates;
    };
    struct Choice {
        std::vector<std::pair<int, std::string>> chosen; // missing picture and its file, by index
        std::vector<Open> ambiguous; // several files may be it: the user chooses (in index order)
        std::vector<Open> unfit;     // files of its name were found, none can be it
    };
    // Which file each missing picture is, by more than its name. A file can be the picture when
    // its header reads and, where the composition knows the picture's former size, it has the
    // same proportions (a smaller or larger copy is the picture); where it does not, a cropped
    // picture's file must hold its crop (a file smaller than the crop in true pixels is not it).
    // Of several that can be, one of exactly the former size is taken; else one whose folder gave
    // other missing pictures of the same size; else the user chooses. Pure: no file is touched.
    static Choice choose(const std::vector<Wanted>& wanted, const Candidates& candidates);
    // The composition's missing pictures as choose takes them.
    static std::vector<Wanted> wanted(const CTavolDoc& doc);
    // The files found with their headers' sizes and their dates (headers only, no decoding).
    static Candidates describe(const Found& found);
    // Each of open that has a file in folder (not its subfolders), with that file: the one answer
    // for a folder that moved as a whole.
    static std::vector<std::pair<int, std::string>> inOneFolder(const std::vector<Open>& open, const std::string& folder);
};

} // namespace tavol
