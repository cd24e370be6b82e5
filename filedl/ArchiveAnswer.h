// Asking for the archive, and telling whether the answer is the file.
//
// A download asks when it starts, and its transfer asks again for the rest
// when the body was cut short. Either way the connection, the request and
// the wait for the response headers run on a thread of their own, in one of
// the places kept for the archives' answers (ArchiveAnswerPlaces), and the
// asker waits at most the answer's limit, dispatching its own messages
// meanwhile (win/RunWithin.h): no server can hold the asker longer.
//
// Only the file itself passes: a 200, or to a resume a 206 of all the rest
// of the file from the offset asked for; no text type, no content coding,
// a length, and a body that does not begin like a page. A "not now" (a
// status http/AskAgain.h names, or no answer at all) is worth asking again,
// which the asker does. Anything else is the site saying something else (a
// notice, an error, a limit), and asking again would bring the same.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/InternetHandle.h"
#include "win/RunWithin.h"

namespace filedl {

// The places the archives' answers are waited for in, keyed by the server a
// URL names (ArchiveServer, ArchiveRequest.h): ARCHIVE_PLACES_PER_SERVER for
// one server, ARCHIVE_PLACES in all (TransferLimits.h).
win::WorkPlaces& ArchiveAnswerPlaces();

// The internet handle a download's requests hang below, opened the way the
// system's connection settings ask for; empty when WinINet gives none.
win::InternetHandle OpenInternet();

// What an answer says identifies the file it is of: its ETag and its
// Last-Modified, each missing when the server sends none.
struct Validators {
  std::optional<std::string> etag;
  std::optional<std::string> lastModified;
};

// What is asked for: the whole file, or with a resume the bytes from
// `offset` on. A transfer that asks for its rest knows the file's length and
// what identified it: the request asks for the rest only while the file is
// still that one (If-Range, DownloadText.h: a server then sends a file
// replaced meanwhile whole, a 200), and a 206 must be of a file of that
// length, and a validator both answers give must be the same (else the file
// was replaced meanwhile, and the rest is of another file).
struct Asked {
  bool resume = false;
  std::int64_t offset = 0;
  std::optional<std::uint64_t> fileLength;
  Validators file;
};

// The answer that is the file: its request and the internet handle it hangs
// below (declared first: closed last), its status, the body length it
// announces, and the body's first bytes, read already.
struct Answer {
  win::InternetHandle internet;
  win::InternetHandle request;
  DWORD status = 0;
  std::uint64_t length = 0;
  std::vector<unsigned char> head;
  Validators validators;
};

// How asking went.
struct Asking {
  enum Outcome {
    FILE,          // `answer` holds the file's answer
    NOT_NOW,       // worth asking again: a "not now" status (408, 429, 5xx, http/AskAgain.h), or no
                   // answer (the server could not be reached, said nothing within the limit, or
                   // closed before the body's first byte; or no place was free)
    NOT_THE_FILE,  // an answer, and not the file (see above), or no length after every attempt
    CANNOT_ASK,    // the URL is no http(s) URL: nothing was asked
  };
  Outcome outcome = NOT_NOW;
  std::optional<Answer> answer;
  std::optional<std::uint64_t> askedWaitMs;  // a NOT_NOW's Retry-After, if it gave one
};

// Asks for `url` below `internet` (which goes with the asking) at most
// `attempts` times, until an answer announces its length: only an answer
// without one is asked again; a failing open or an answer that is not the
// file ends the attempts at once. All attempts together wait at most the
// answer's limit (never longer than `chunkLimitMs`); each request is sent
// with the time left as its receive timeout, and the answer's body is given
// `chunkLimitMs` (ArchiveRequest.h).
Asking AskForTheFile(win::InternetHandle internet, const std::string& url, std::int32_t attempts,
                     const Asked& asked, DWORD chunkLimitMs);

}  // namespace filedl
