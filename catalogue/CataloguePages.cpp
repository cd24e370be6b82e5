/*
 * Builds catalogue page addresses and the pack link pattern by placing the host into fixed texts.
 */
#include "catalogue/CataloguePages.h"

#include "text/Text.h"
#include "ui/SiteAddress.h"

std::string CataloguePageAddress(std::string_view host, std::int64_t page) {
  // Page 1 has no number; page 2 gives "/tubiao/index_2.html".
  if (page == 1) return SiteAddress("/tubiao/index.html", host);
  return SiteAddress("/tubiao/index_" + text::DecimalText(page) + ".html", host);
}

std::string PackLinkPattern(std::string_view host) {
  std::string pattern = "href=\"//";
  pattern.append(host);
  // The lazy groups stop at the nearest following quote.
  pattern.append("/tubiao/(.*?).htm\" alt=\"(.*?)\"><img src2=\"//");
  return pattern;
}
