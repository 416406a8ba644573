// A small well-formedness check for the pictures and files tests write.
#pragma once

#include <string>

namespace tessel::testsupport {

// What a reader of an XML file needs: valid UTF-8 without the control
// characters XML forbids, one root, tags nested, attributes quoted and unique,
// and no '<' or bare '&' in text. Returns the first fault, or "" for a
// well-formed file.
std::string XmlFault(const std::string& doc);

}  // namespace tessel::testsupport
