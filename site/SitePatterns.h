// The patterns that find what the program takes from the site's markup: the
// packs on a catalogue page and the archive link on a detail page. Each is
// searched with RegexObject's default options (case ignored, multiline,
// global). Plain computation over texts.
#pragma once

#include <string>
#include <string_view>

// The pack link pattern: group 1 is the pack id, group 2 the pack name. The
// host goes in as plain text (its dots match any character, as does the one
// before "htm").
std::string PackLinkPattern(std::string_view host);

// Link patterns, one per download line: group 1 captures the bare link and
// the bytes of markup behind it (download/PackTexts.h cuts them off).
inline constexpr const char* TELECOM_LINK_PATTERN = "<a href='(.*?)电信下载</a>";
inline constexpr const char* UNICOM_LINK_PATTERN = "<a href='(.*?)联通下载</a>";
