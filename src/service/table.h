// The "OrvaKIV" table other plug-ins drive highlighting through.
//
// The export phase registers a table server under the name; the viewer calls
// its provide procedure when a plug-in asks the kernel for the table. The
// table is built once, at the first request for a version Lumiver serves,
// and every later request gets the same table, until the viewer has it
// destroyed; from then on every request gets null. Its entries are listed
// once, in include/lumiver/service.h.
#pragma once

#include "boundary/viewer.h"
#include "lumiver/service.h"

namespace lumiver {

// The server, the table and the one-time flag are gState.serviceServer,
// gState.serviceTable and gState.serviceTableAsked.

// Registers the server; true when the viewer made it.
Bool16 TableServerCreate();

// The server's two procedures, handed to the viewer unwrapped.
// The table for any version up to kServiceTableVersion, built at the first
// such request; null for a higher version, with nothing built.
Table ORVANNE_CALL TableProvide(TableServer server, std::uint32_t version, void* clientData);
// Destroys the table; reads no argument.
void ORVANNE_CALL TableDestroy(TableServer server, Table table, void* clientData);

// Makes the table and fills entries 1 to 22 with wrapped procedures. The
// table is published in gState.serviceTable only once every entry is in, so no
// client is ever handed a table with an empty slot.
void TableBuild();

}  // namespace lumiver
