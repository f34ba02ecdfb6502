// The document model entries of the reference viewer (the model itself is in
// host/documents.cpp).
//
// An entry that fails raises with nothing of its own alive: the model does
// the work and hands back the code to raise. An entry whose behaviour the
// reference viewer does not have yet raises kErrorNotProvided, so no test can
// pass on an invented answer.
#include "host/entries/entries.h"
#include "host/model/documents.h"

namespace orvhost {
namespace {

Documents& Model() { return Host::current().documents(); }

}  // namespace

Page ORVANNE_CALL entries::DocModelAcquirePage(Document document, std::int32_t number) {
    Page page = nullptr;
    if (ErrorCode failure = Model().acquire(document, number, &page)) EntryRaise(failure);
    return page;
}

void ORVANNE_CALL entries::DocModelReleasePage(Page page) { Model().release(page); }

WordFinder ORVANNE_CALL entries::DocModelCreateWordFinder(Document document, std::uint32_t,
                                                          std::uint32_t, std::uint32_t,
                                                          std::uint32_t version, std::uint32_t,
                                                          std::uint32_t) {
    WordFinder finder = nullptr;
    if (ErrorCode failure = Model().makeWordFinder(document, version, &finder)) EntryRaise(failure);
    return finder;
}

void ORVANNE_CALL entries::DocModelDestroyWordFinder(WordFinder finder) {
    if (ErrorCode failure = Model().wordFinders().destroy(finder)) EntryRaise(failure);
}

TextSelection ORVANNE_CALL entries::DocModelCreateCharSelection(Page page, const HitRange* ranges,
                                                                std::uint32_t count) {
    TextSelection selection = nullptr;
    if (ErrorCode failure =
            Model().select(page, Selection::Unit::kCharacters, ranges, count, 0, &selection)) {
        EntryRaise(failure);
    }
    return selection;
}

TextSelection ORVANNE_CALL entries::DocModelCreateWordSelection(Page page, const HitRange* ranges,
                                                                std::uint32_t count,
                                                                std::uint16_t wordFinderVersion) {
    TextSelection selection = nullptr;
    if (ErrorCode failure = Model().select(page, Selection::Unit::kWords, ranges, count,
                                           wordFinderVersion, &selection)) {
        EntryRaise(failure);
    }
    return selection;
}

std::int32_t ORVANNE_CALL entries::DocModelSelectionGetPage(TextSelection selection) {
    std::int32_t page = 0;
    if (ErrorCode failure = Model().selectionPage(selection, &page)) EntryRaise(failure);
    return page;
}

void ORVANNE_CALL entries::DocModelSelectionGetBounds(TextSelection selection, FixedRect* bounds) {
    if (ErrorCode failure = Model().selectionBounds(selection, bounds)) EntryRaise(failure);
}

}  // namespace orvhost
