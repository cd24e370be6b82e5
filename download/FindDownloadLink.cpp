#include "download/FindDownloadLink.h"

#include "download/PackTexts.h"
#include "filedl/TransferLimits.h"
#include "http/PageFetch.h"
#include "regex/RegexObject.h"
#include "site/SiteAddresses.h"
#include "site/SitePatterns.h"
#include "text/CodePage.h"
#include "ui/ControlAccess.h"
#include "ui/MainControls.h"

namespace {

// The longest wait for each request for the detail page: the main thread
// waits for it no longer than for the archive's answer.
constexpr std::uint32_t DETAIL_PAGE_LIMIT_MS = ANSWER_TIME_LIMIT_SECONDS * 1000;

}  // namespace

std::string FindDownloadLink(const std::string& packId) {
  // The line as it was chosen when the pack was asked for: the wait for the
  // page dispatches messages, and the user may switch it meanwhile.
  const bool telecom = controls::IsChecked(ui::Controls().单选框电信);
  RegexObject regex;  // initialises COM on this thread first
  // Only a whole page is searched: one that did not come, or does not exist,
  // has no link.
  const FetchedPage fetched = FetchPageWithin(DetailPageAddress(packId), DETAIL_PAGE_LIMIT_MS);
  if (fetched.outcome != FetchedPage::WHOLE) return {};
  const std::string page = text::Utf8PageText(fetched.body);
  regex.Search(telecom ? TELECOM_LINK_PATTERN : UNICOM_LINK_PATTERN, page);
  if (regex.MatchCount() < 1) return {};
  return download::LinkFromCapture(regex.SubMatchText(1, 1));
}
