// The body of a WinINet request read chunk by chunk, each chunk with a time
// limit.
//
// One reader thread per body (each answer a transfer reads) reads it ahead,
// in reads of at most one chunk, into a bounded ring of chunks, while the
// transfer thread takes the chunks in order and writes them. The transfer
// thread waits for a chunk only while the ring holds none; it waits with
// MsgWaitForMultipleObjects and dispatches its own thread's messages
// meanwhile (every wake-up for input starts the limit anew). A chunk that
// does not arrive within the limit ends the body: that read and every later
// one count as failed.
//
// The reader learns what to read from a tagged record (see ReadRequest.h) in
// an in-memory stream, and refuses any record whose tag is not the expected
// one: the request, the ring it fills, the size of its first read and where
// it counts the chunks it filled.
//
// A reader still inside a read when the transfer lets it go (a chunk past its
// limit, a cancel, a failed write) is never waited for: it takes the internet
// handle above its request over (Stop) and closes it once its read returns;
// the bytes that read brings go into the ring, which nobody takes chunks from
// any more and which goes with the last of the two. Every read of the
// downloader's requests is bounded by their receive timeout (ArchiveRequest.h),
// so such a read ends by itself.
#pragma once

#include <windows.h>
#include <wininet.h>
#include <objidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "filedl/ReadRequest.h"
#include "win/InternetHandle.h"
#include "win/UniqueHandle.h"

namespace filedl {

// A limit in seconds as a wait in milliseconds (0 for a negative one; never
// the infinite wait).
DWORD LimitInMilliseconds(std::int32_t seconds);

// How many chunks the reader may read ahead of the transfer thread.
inline constexpr std::uint32_t CHUNK_RING_SLOTS = 8;

struct ChunkRing;

class ChunkReader {
 public:
  // Starts the reader of `request`: its first read asks for `firstRead`
  // bytes, every later one for `chunkBytes` (at least 1; a chunk is never
  // larger). `tag` is the record's; only tests pass another, to show that
  // the reader refuses it.
  ChunkReader(HINTERNET request, std::int32_t firstRead, std::int32_t chunkBytes,
              std::int32_t timeLimitSeconds, std::string_view tag = READ_REQUEST_TAG);
  ~ChunkReader();  // Stop with no handle to hand over
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The next chunk of the body: true when it arrived within the limit and
  // its read succeeded, `chunk` then holds its bytes (none at the end of the
  // body), valid until the next call. False otherwise (a failed read, a
  // chunk past its limit, a reader that could not start or refused its
  // record, a reader stopped), and for every call after that.
  bool Next(std::span<const unsigned char>& chunk);

  // Lets the reader go. When it is inside a read, `internet` (the handle the
  // request hangs below) is moved to it, and it closes that handle once the
  // read returns; otherwise `internet` stays the caller's, and the reader
  // reads nothing more. Later calls do nothing.
  void Stop(win::InternetHandle& internet) noexcept;

 private:
  bool WaitForChunk();

  std::shared_ptr<ChunkRing> ring_;
  std::shared_ptr<ChunkRing>* readerShare_ = nullptr;  // handed to the reader with the record
  win::KernelHandle thread_;
  std::uint32_t next_ = 0;  // the chunk Next gives next
  bool holding_ = false;    // the chunk Next gave last is still the caller's
  bool failed_ = false;
  bool stopped_ = false;
  const DWORD limitMs_;
};

}  // namespace filedl

// The reader's thread routine. Its parameter is a reference to an IStream
// holding the record, which it takes over and releases once read (hand it
// over with ComPtr::Detach). Exit code 1 when it read to the end of the body,
// 0 when a read failed or it was stopped, READER_REFUSED when the record was
// refused (it then touched nothing the record names). Declared here, with
// WriteReadRequest, so a test can hand it records the reader must refuse.
DWORD WINAPI ReaderThread(LPVOID stream);
inline constexpr DWORD READER_REFUSED = 2;

// A new in-memory stream holding the record with the given tag; empty when
// the stream cannot be made.
Microsoft::WRL::ComPtr<IStream> WriteReadRequest(const filedl::ReadRequest& request,
                                                 std::string_view tag = filedl::READ_REQUEST_TAG);
