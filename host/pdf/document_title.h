// A PDF document's own title, from its information dictionary (native
// builds), for a reader that lists documents by name.
#pragma once

#include <string>

namespace orvhost {

// The title the document's information dictionary gives, in UTF-8, with its
// white space collapsed; "" when the bytes are no readable PDF or give none.
std::string PdfDocumentTitle(const std::string& bytes);

}  // namespace orvhost
