// FileDownloader: streams the body of one HTTP(S) URL into a file on a
// transfer thread of its own and reports progress through a callback.
//
// Download opens the temporary file (target + ".tmp"), obtains the body
// length, starts the transfer thread and returns. It waits for each answer
// of the server at most ANSWER_TIME_LIMIT_SECONDS (TransferLimits.h), and
// through the pauses before asking again below, dispatching the caller's
// messages all the while (ArchiveAnswer.h): no server holds the caller (the
// main thread) longer than ASK_AGAIN_TIMES + 1 such answers and the pauses
// between them. Only the file itself is stored (ArchiveAnswer.h says what
// passes for it): a site's notice never replaces an archive.
//
// A busy server's "not now" is not final (http/AskAgain.h): an answer 408,
// 429, 500, 502, 503 or 504, or none at all, is asked again after the pause
// its Retry-After names, else after ASK_AGAIN_PAUSES_MS, and a transfer cut
// short (the connection closed before the announced length, a read that
// failed or waited past its limit) keeps its ".tmp" file and asks the same
// URL again for the rest, the way a resume asks. The file is asked for again
// at most ASK_AGAIN_TIMES times in all, both reasons together; a server
// that asks for a longer wait than LONGEST_WAIT_MS is not waited for. The
// first request's pauses are the caller's (Download dispatches its messages
// meanwhile), those of the transfer are the transfer thread's; before each
// pause before a request for the rest the callback is told where the
// transfer stands, and a 0 then cancels it. A 206 of all the rest of the
// same file is appended, a 200 of the whole file starts the file over;
// anything else ends the transfer as a failed one, and so does a transfer
// still cut short after the last try.
//
// The finished file is flushed to the disk and goes into place by a rename
// in its own folder, replacing an archive of the same name only whole. One
// download runs at a time in the whole process, its tries included (see
// DownloadState.h). The object holds nothing a download uses: it may be
// destroyed as soon as Download returns.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "filedl/ProgressCallback.h"
#include "filedl/TransferLimits.h"

// What Download answers.
enum class DownloadStart {
  STARTED,  // the transfer thread runs; every further outcome comes through the callback
  BUSY,     // refused at once: another download runs (DownloadRunning); worth asking again
  FAILED,   // did not start, for any other reason (see Download); nothing is reported
};

class FileDownloader {
 public:
  // Starts downloading `url`. `path` is completed as follows: empty - the
  // program's directory and the URL's last segment; a bare name - in the
  // program's directory; ending in a backslash - the URL's last segment in
  // that directory; anything else - as it is. `attempts` (less than 1: 5) is
  // how many times the URL is opened to learn the body length. `resume`
  // continues from the length of an existing ".tmp" file.
  // STARTED when the transfer thread was started; BUSY when another download
  // runs; FAILED when the download did not start for another reason, without
  // any report: the path asks for the URL's file name and its last segment
  // is no safe file name (nothing is opened then), the ".tmp" file cannot be
  // opened, the URL is no http(s) URL (nothing is asked), the server still
  // says "not now" after the tries (it could not be reached, gave no answer
  // within the answer's limit, closed before the body's first byte, or
  // answered a "not now" status: each is asked again, above) or asks for
  // too long a wait, no length came back, the answer is no archive (an
  // error status, another status, a text type, a body that begins like a
  // page, an empty body, a content coding, a resume's 206 that is not all
  // the rest of the file: not asked again), the length with the resume
  // offset is beyond 2^31 - 1 bytes. A server that holds all its places
  // (ArchiveAnswerPlaces) counts as one that gives no answer. Each request
  // waits for its answer within the answer's limit (its receive timeout),
  // and its body is then given the chunk's limit (ArchiveRequest.h).
  // The transfer ends in a failure report (total 0) when it is still cut
  // short after its tries, when the rest is answered with anything but the
  // rest or the whole file, or when the file cannot be put in place (it
  // then stays as ".tmp", and an archive of the same name stays as it was);
  // a rename that another program's hold refuses is tried again for up to
  // 2 s.
  DownloadStart Download(ProgressCallback callback, const std::string& url, const std::string& path = "",
                         std::int32_t attempts = 0, bool resume = false, TransferLimits limits = {});
  // The same with the path in UTF-16, as Windows takes it (the GBK text
  // `path` above is converted to this): for a path that holds a folder whose
  // name GBK cannot spell, such as a run directory kept wide.
  DownloadStart Download(ProgressCallback callback, const std::string& url, const std::wstring& path,
                         std::int32_t attempts = 0, bool resume = false, TransferLimits limits = {});
};

// True while a download runs, from the start of Download until the download
// has closed its files and handles (before its last report): Download
// answers BUSY meanwhile.
bool DownloadRunning();
