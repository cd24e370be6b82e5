// How a download tells of its progress.
#pragma once

#include <cstdint>

// Progress report, called on the transfer thread (default calling convention):
//   total   - length of the whole file, counting a resume offset; 0 in the
//             failure report
//   done    - bytes of the file present, counting a resume offset
//   percent - done × 100 ÷ total, truncated; 100 in the completion report,
//             never in a chunk's; a failure report reads 100 when every
//             announced byte came and the transfer still failed (a read
//             after them, or the file could not be put in place)
//   speed   - KiB per second received by this transfer
// One report per new whole percent; and when a transfer cut short is about
// to ask for the rest of its file, one more that tells where it stands
// (never 100), so that its caller may cancel there.
// Returning 0 from a progress report cancels the download; the result of the
// completion and failure reports is ignored.
using ProgressCallback = std::int32_t (*)(std::int32_t total, std::int32_t done, std::int32_t percent,
                                          std::int32_t speed);
