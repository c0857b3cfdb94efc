#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text form of a settings file, read and written without the toolkit's XML parser:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <PROPERTIES>
//     <VALUE name="key" val="value"/>
//   </PROPERTIES>
// the form the toolkit's property file writes. The reader takes only that form (an XML declaration, comments,
// white space, attributes in either quote, the five named entities and numeric references); anything else,
// the binary property form included, is damage. Any thread.
using ZvSettingsValues = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t kMaxSettingsFileBytes = 1u << 20;
constexpr std::size_t kMaxSettingsValues = 4096;

// True with the name-value pairs in file order (names never empty, UTF-8 checked); false with a reason.
bool readSettingsXml(std::string_view text, ZvSettingsValues& out, std::string& error);
// True with the text of the pairs in out (every value in a "val" attribute); false with a reason, out
// untouched, for pairs the reader would not give back: more than kMaxSettingsValues, an empty name, a NUL,
// text that is not UTF-8 (a lone surrogate), a text over kMaxSettingsFileBytes.
bool writeSettingsXml(const ZvSettingsValues& values, std::string& out, std::string& error);
