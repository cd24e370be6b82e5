#include "ui/SiteAddress.h"

std::string SiteAddress(std::string_view path, std::string_view host) {
  std::string address = "https://";
  address.append(host);
  address.append(path);
  return address;
}
