// The views: for a document and a query, the report `lumiver-view open
// --html` writes (the document opened in the reference viewer with the
// plug-in loaded and the query's highlight file as its open parameter "xml",
// Next pressed to each further page with hits, a picture of every step), made
// by running that tool on request and kept, keyed by the document as indexed
// (id, size, time and content hash) and the query. Two requests for
// one view that is not made yet wait for one run.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../database.h"

namespace lumiver_serve {

// The most pages with hits a view shows pictures of (the first ones).
inline constexpr std::size_t kMostViewPages = 40;
// Views kept; the one used longest ago goes first.
inline constexpr std::size_t kMostViews = 256;

// What a view is made from: the query's highlight file in the document, and
// the pages with hits, ascending.
struct ViewSource {
    std::string highlights;
    std::vector<std::int32_t> hitPages;
};

// A report made and kept; its folder goes with the last holder of it, so a
// view dropped from the cache stays readable to a request still serving it.
struct MadeView {
    MadeView() = default;
    MadeView(const MadeView&) = delete;
    MadeView& operator=(const MadeView&) = delete;
    ~MadeView();

    std::string key;                    // 16 hexadecimal digits, for the pictures' addresses
    std::string report;                 // report.html as the tool wrote it
    std::vector<std::string> pictures;  // file names in `folder`
    std::string folder;                 // the report's folder
    std::string removeWithIt;           // the folder removed at the end, or ""
    std::size_t pagesShown = 0;         // pages with hits with a picture
    // The page served and its Content-Security-Policy, made once by the
    // `finish` given to Views::get.
    std::string page;
    std::string policy;
};

class Views {
public:
    // `viewer`: the lumiver-view program; `folder`: where the reports are
    // kept (made when missing; its views are removed with it at the end when
    // `removeAtEnd`).
    Views(std::string viewer, std::string folder, bool removeAtEnd);
    ~Views();
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    // The view of the query in the document, kept from before or made now
    // from what `source` gives and completed by `finish` (both called only
    // then); null, with the reason in `error`, when the tool failed.
    std::shared_ptr<const MadeView> get(const lumiver_search::DocumentRow& document, const std::string& query,
                                        const std::function<ViewSource()>& source,
                                        const std::function<void(const ViewSource&, MadeView&)>& finish,
                                        std::string* error);

    // A kept view by its key, for its pictures; null when there is none.
    std::shared_ptr<const MadeView> byKey(const std::string& key);

    // How many times the tool ran, over every call so far.
    std::size_t runs() const;

private:
    struct Entry {
        std::string fullKey;
        bool ready = false;
        std::shared_ptr<const MadeView> view;
        std::string error;
        std::list<std::string>::iterator used;
    };
    std::shared_ptr<MadeView> make(const lumiver_search::DocumentRow& document, const ViewSource& source,
                                   const std::string& key, std::string* error);

    std::string viewer_;
    std::string folder_;
    bool removeAtEnd_;
    mutable std::mutex mutex_;
    std::condition_variable made_;
    std::map<std::string, Entry> entries_;  // by key
    std::list<std::string> recent_;         // keys, the latest used first
    std::size_t runs_ = 0;
    std::size_t running_ = 0;
};

}  // namespace lumiver_serve
