#include "site/SitePatterns.h"

std::string PackLinkPattern(std::string_view host) {
  std::string pattern = "href=\"//";
  pattern.append(host);
  pattern.append("/tubiao/(.*?).htm\" alt=\"(.*?)\"><img src2=\"//");
  return pattern;
}
