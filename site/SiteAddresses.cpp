#include "site/SiteAddresses.h"

#include "text/Text.h"

std::string SiteAddress(std::string_view path, std::string_view host) {
  std::string address = "https://";
  address.append(host);
  address.append(path);
  return address;
}

std::string CataloguePageAddress(std::string_view host, std::int64_t page) {
  if (page == 1) return SiteAddress("/tubiao/index.html", host);
  return SiteAddress("/tubiao/index_" + text::DecimalText(page) + ".html", host);
}

std::string DetailPageAddress(const std::string& packId, std::string_view host) {
  return SiteAddress("/tubiao/" + packId + ".htm", host);
}
