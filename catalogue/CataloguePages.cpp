#include "catalogue/CataloguePages.h"

#include "text/Text.h"

std::string CataloguePageAddress(std::string_view host, std::int64_t page) {
  std::string address = "https://";
  address.append(host);
  if (page == 1) return address + "/tubiao/index.html";
  return address + "/tubiao/index_" + text::DecimalText(page) + ".html";
}

std::string PackLinkPattern(std::string_view host) {
  std::string pattern = "href=\"//";
  pattern.append(host);
  pattern.append("/tubiao/(.*?).htm\" alt=\"(.*?)\"><img src2=\"//");
  return pattern;
}
