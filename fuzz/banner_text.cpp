// The banner server's text files: any body gives an identifier without "=" that came from the
// body, and a store link is either refused ("") or the fixed https address followed only by
// letters, digits, dots and underscores (an identifier with anything else is refused whole).
#include <cctype>
#include <cstdlib>

#include "engine/log.h"
#include "fuzz_util.h"
#include "promo/banner_server.h"

namespace {
bool link_is_safe(const std::string& link) {
  if (link.empty()) return true;
  if (link.rfind(promo::kStoreDetails, 0) != 0) return false;
  for (size_t i = promo::kStoreDetails.size(); i < link.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(link[i]);
    if (!std::isalnum(ch) && ch != '.' && ch != '_') return false;
  }
  return link.size() > promo::kStoreDetails.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture quiet;
  std::string_view body = fuzz::as_text(data, size);
  (void)promo::banner_text_purges(body);
  auto id = promo::banner_text_identifier(body);
  if (!id) {
    if (body.find('=') != std::string_view::npos) std::abort();
    return 0;
  }
  if (id->find('=') != std::string::npos || body.find(*id) == std::string_view::npos) std::abort();
  if (!link_is_safe(promo::store_link(*id))) std::abort();
  return 0;
}
