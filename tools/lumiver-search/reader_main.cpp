// lumiver-search-reader: the search tool's reader of PDF documents, started
// by `lumiver-search index` (reading.h): tasks on standard input, one
// outcome a task on standard output. Not for users.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "reading.h"

int main(int argc, char**) {
    if (argc != 1 || ::isatty(0)) {
        std::fputs("lumiver-search-reader: started by lumiver-search index, not by hand\n", stderr);
        return 2;
    }
    while (const std::optional<std::string> message = lumiver_search::ReceiveMessage(0)) {
        const std::optional<std::vector<lumiver_search::Task>> tasks = lumiver_search::TasksFromBytes(*message);
        if (!tasks) return 2;
        for (const lumiver_search::Task& task : *tasks) {
            if (!lumiver_search::WriteAll(1, lumiver_search::OutcomeAsBytes(lumiver_search::Read(task)))) return 1;
        }
    }
    return 0;
}
