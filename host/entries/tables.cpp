// The viewer's tables and the thunk in front of every entry: it numbers and
// logs the call, and raises instead of running it when a test asked for that.
#include <cstddef>
#include <string>

#include "host/entries/entries.h"

namespace orvhost {
namespace {

// The called tables, numbered in list order, with their names and each
// entry's name by selector (slot 0 unused).
enum TableIndex : unsigned {
#define ORVHOST_TABLE_INDEX(id, name, entries) k##id,
    ORVANNE_CALLED_TABLES(ORVHOST_TABLE_INDEX)
#undef ORVHOST_TABLE_INDEX
};
constexpr const char* kTableNames[] = {
#define ORVHOST_TABLE_NAME(id, name, entries) name,
    ORVANNE_CALLED_TABLES(ORVHOST_TABLE_NAME)
#undef ORVHOST_TABLE_NAME
};
#define ORVHOST_ENTRY_NAME(table, sel, name, raising, result, args) #name,
#define ORVHOST_ENTRY_NAMES(id, name, entries) \
    constexpr const char* k##id##Names[] = {"", entries(ORVHOST_ENTRY_NAME, id)};
ORVANNE_CALLED_TABLES(ORVHOST_ENTRY_NAMES)
#undef ORVHOST_ENTRY_NAMES
#undef ORVHOST_ENTRY_NAME
constexpr const char* const* kEntryNames[] = {
#define ORVHOST_NAMES_OF(id, name, entries) k##id##Names,
    ORVANNE_CALLED_TABLES(ORVHOST_NAMES_OF)
#undef ORVHOST_NAMES_OF
};

// Numbers and logs the call; true when a raise was injected for it.
bool EnterCall(unsigned table, std::uint32_t selector, const LoggedArgument* arguments,
               std::size_t count) {
    return Host::current().log().enter(kTableNames[table], kEntryNames[table][selector], arguments,
                                       count);
}

[[noreturn]] void InjectedRaise() { entries::EntryRaise(Host::current().log().raiseCode()); }

template <unsigned TableIndexValue, std::uint32_t Selector, auto Entry>
struct Thunk;

template <unsigned TableIndexValue, std::uint32_t Selector, typename Result, typename... Args,
          Result(ORVANNE_CALL* Entry)(Args...)>
struct Thunk<TableIndexValue, Selector, Entry> {
    // Nothing with a destructor is alive when the entry runs: the entry may
    // raise, and a raise jumps straight past this frame.
    static Result ORVANNE_CALL Call(Args... args) {
        // One slot more, so that an entry without arguments has an array too.
        const LoggedArgument arguments[] = {LoggedArgument::Of(args)..., LoggedArgument{}};
        if (EnterCall(TableIndexValue, Selector, arguments, sizeof...(Args))) InjectedRaise();
        return Entry(args...);
    }
};

template <unsigned TableIndexValue, std::uint32_t Selector, auto Entry>
TableSlot SlotOf() {
    return reinterpret_cast<TableSlot>(&Thunk<TableIndexValue, Selector, Entry>::Call);
}

}  // namespace

bool EntryMayRaise(const std::string& entry) {
#define ORVHOST_NEVER_RAISES(table, sel, name, raising, result, args) \
    if (raising == ORVANNE_NEVER_RAISES && entry == #name) return false;
#define ORVHOST_NEVER_RAISES_IN(id, name, entries) entries(ORVHOST_NEVER_RAISES, id)
    ORVANNE_CALLED_TABLES(ORVHOST_NEVER_RAISES_IN)
#undef ORVHOST_NEVER_RAISES_IN
#undef ORVHOST_NEVER_RAISES
    return true;
}

std::vector<TableSlot> BuildTableSlots(const std::string& name) {
    std::vector<TableSlot> slots;
    auto put = [&](std::uint32_t sel, TableSlot slot) {
        if (slots.size() <= sel) slots.resize(sel + 1);
        slots[sel] = slot;
    };
#define ORVHOST_PUT(table, sel, entry, raising, result, args) \
    put(sel, SlotOf<k##table, sel, &entries::entry>());
#define ORVHOST_PUT_TABLE(id, tableName, entries) \
    if (name == tableName) {                      \
        entries(ORVHOST_PUT, id)                  \
    }
    ORVANNE_CALLED_TABLES(ORVHOST_PUT_TABLE)
#undef ORVHOST_PUT_TABLE
#undef ORVHOST_PUT
    if (slots.empty()) slots.resize(1);
    return slots;
}

}  // namespace orvhost
