/*
 * Checks an XML text in two passes and returns the first fault as a message, usually with a byte
 * offset, or an empty string when none is found. The first pass decodes the whole text as UTF-8
 * and rejects malformed or disallowed code points and control bytes. The second pass skips an
 * optional leading declaration, then walks tags with a stack of open element names. Along the way
 * it tracks whether a root was seen and closed, and checks entities in text and in attribute
 * values.
 */
#include "tests/support/xml_check.h"

#include <cctype>
#include <cstdint>
#include <set>
#include <vector>

namespace tessel::testsupport {

std::string XmlFault(const std::string& doc) {
  // The lead byte fixes the sequence length and its payload bits. For 0xC3 0xA9: n = 2, cp = 0x03,
  // then (0x03 << 6) | 0x29 = 0xE9.
  for (std::size_t i = 0; i < doc.size();) {
    const auto lead = static_cast<unsigned char>(doc[i]);
    std::size_t n = 1;
    std::uint32_t cp = lead;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0) n = 2, cp = lead & 0x1F;
      else if ((lead & 0xF0) == 0xE0) n = 3, cp = lead & 0x0F;
      else if ((lead & 0xF8) == 0xF0) n = 4, cp = lead & 0x07;
      else return "bad UTF-8 lead byte at " + std::to_string(i);
      // Checked before the continuation loop so it never reads past the end.
      if (i + n > doc.size()) return "truncated UTF-8 at " + std::to_string(i);
      for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(doc[i + k]);
        if ((next & 0xC0) != 0x80) return "bad UTF-8 continuation at " + std::to_string(i + k);
        cp = (cp << 6) | (next & 0x3F);
      }
      // Rejects overlong forms (0xC0 0x80 decodes to 0 with n = 2), UTF-16 surrogates, values
      // above U+10FFFF, and U+FFFE and U+FFFF.
      if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
          (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF)
        return "bad code point at " + std::to_string(i);
    } else if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') {
      return "control byte at " + std::to_string(i);
    }
    i += n;
  }

  const auto is_name_start = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; };
  const auto is_name = [&](char c) {
    return is_name_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  };
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // The ';' must come within 10 bytes of the '&'. "&amp;" and "&#x41;" pass; "&#;" and "&#x;" fail
  // the final length test. An uppercase 'X' is read as a decimal digit and fails.
  const auto entity_ok = [&](std::size_t at) {  // doc[at] == '&'
    const std::size_t end = doc.find(';', at);
    if (end == std::string::npos || end - at > 10) return false;
    const std::string name = doc.substr(at + 1, end - at - 1);
    static const std::set<std::string> known = {"amp", "lt", "gt", "quot", "apos"};
    if (known.count(name) != 0) return true;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k)
      if (!(hex ? std::isxdigit(static_cast<unsigned char>(name[k])) : std::isdigit(static_cast<unsigned char>(name[k]))))
        return false;
    return name.size() > (hex ? 2u : 1u);
  };

  std::size_t i = 0;
  // A declaration is recognised only at byte 0, and everything up to the first "?>" is skipped
  // unchecked.
  if (doc.compare(0, 5, "<?xml") == 0) {
    const std::size_t end = doc.find("?>");
    if (end == std::string::npos) return "unterminated declaration";
    i = end + 2;
  }
  std::vector<std::string> open;
  bool root_done = false;
  bool root_seen = false;
  const auto name_at = [&](std::size_t& at) {
    const std::size_t start = at;
    if (at < doc.size() && is_name_start(doc[at]))
      while (at < doc.size() && is_name(doc[at])) ++at;
    return doc.substr(start, at - start);
  };
  while (i < doc.size()) {
    if (doc[i] != '<') {
      // Outside the root only blanks may appear, so any other character before the root or after
      // it closes is a fault.
      if (open.empty() && !is_blank(doc[i])) return "text outside the root at " + std::to_string(i);
      if (doc[i] == '&' && !entity_ok(i)) return "bad entity at " + std::to_string(i);
      if (doc[i] == '>' && open.empty()) return "stray '>' at " + std::to_string(i);
      ++i;
      continue;
    }
    // An end tag may have blanks before '>'. It must match the innermost open name, and closing
    // the last open element marks the root as done.
    if (doc.compare(i, 2, "</") == 0) {
      i += 2;
      const std::string name = name_at(i);
      while (i < doc.size() && is_blank(doc[i])) ++i;
      if (i >= doc.size() || doc[i] != '>') return "bad end tag at " + std::to_string(i);
      ++i;
      if (open.empty() || open.back() != name) return "end tag </" + name + "> does not match";
      open.pop_back();
      if (open.empty()) root_done = true;
      continue;
    }
    ++i;
    const std::string name = name_at(i);
    // Only a name may follow '<', so "<!--" or a later "<?" fails here.
    if (name.empty()) return "bad tag name at " + std::to_string(i);
    // Any element starting at depth zero after the root closed is a second root.
    if (open.empty() && root_done) return "second root <" + name + ">";
    root_seen = true;
    std::set<std::string> attributes;
    for (;;) {
      // Each attribute must be preceded by at least one blank: in <a b="1"c="2"> the scan reaches
      // 'c' with i == before.
      const std::size_t before = i;
      while (i < doc.size() && is_blank(doc[i])) ++i;
      if (i >= doc.size()) return "unterminated tag <" + name + ">";
      if (doc.compare(i, 2, "/>") == 0) {
        i += 2;
        if (open.empty()) root_done = true;
        break;
      }
      if (doc[i] == '>') {
        ++i;
        open.push_back(name);
        break;
      }
      if (i == before) return "attributes not separated in <" + name + ">";
      const std::string attribute = name_at(i);
      // The '=' must follow the name directly and be followed by a double quote: spaces around '='
      // and single quotes are rejected.
      if (attribute.empty() || i + 1 >= doc.size() || doc[i] != '=' || doc[i + 1] != '"')
        return "bad attribute in <" + name + ">";
      if (!attributes.insert(attribute).second) return "attribute " + attribute + " twice in <" + name + ">";
      i += 2;
      // The value runs to the next double quote, checking each character on the way.
      for (; i < doc.size() && doc[i] != '"'; ++i) {
        if (doc[i] == '<') return "'<' in attribute " + attribute;
        if (doc[i] == '&' && !entity_ok(i)) return "bad entity in attribute " + attribute;
      }
      if (i >= doc.size()) return "unterminated attribute " + attribute;
      ++i;
    }
  }
  // Open elements left at the end are reported innermost first, and a text with no element at all
  // is rejected.
  if (!open.empty()) return "unclosed <" + open.back() + ">";
  if (!root_seen) return "no root element";
  return "";
}

}  // namespace tessel::testsupport
