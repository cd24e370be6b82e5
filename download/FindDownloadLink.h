// The archive link on a pack's detail page.
#pragma once

#include <string>

// Fetches the detail page of `packId` and returns the archive link of the
// line the radio buttons choose when it is called (telecom when 单选框电信 is
// checked, unicom otherwise); empty when the page has none, does not exist
// or did not come whole. A "not now" (no answer within 30 s included) is
// asked again after a pause (http/PageFetch.h). Main thread: it reads a
// radio button, then waits while the page is fetched on a thread of its own
// (which it leaves past that limit), and through the pauses, dispatching
// messages meanwhile: any handler may run inside the call.
std::string FindDownloadLink(const std::string& packId);
