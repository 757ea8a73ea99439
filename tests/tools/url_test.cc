// SPDX-License-Identifier: Apache-2.0

#include "settings/url.h"

#include <gtest/gtest.h>

#include <string>

#include "calls/shown_url.h"
#include "text/source_text.h"

namespace hcy::test {
namespace {

TEST(Url, isOfHttpOrHttps) {
  for (const std::string url : {"http://h/f", "https://h/f", "HTTP://h", "hTTpS://h:1/f"}) {
    EXPECT_NO_THROW(tools::requireHttp(url)) << url;
  }
}

TEST(Url, ofAnotherSchemeOrNoneIsRefused) {
  for (const std::string url : {"", "h/f", "localhost:8080/f", "//h/f", "http:h", "http:/h", "http",
                                " http://h", "httpx://h", "httpss://h", "ftp://h", "file:///f",
                                "telnet://h:1", "gopher://h", "://h", "h/f?u=http://h"}) {
    EXPECT_THROW(tools::requireHttp(url), tools::BadInput) << url;
  }
}

TEST(Url, thatIsMalformedIsRefused) {
  for (const std::string url : {"http://h/a b", "http://h/a\nb", "http://h/\x7f",
                                "http://h:99999/f", "http://h:x/f", "http://[::1/f"}) {
    EXPECT_THROW(tools::requireHttp(url), tools::BadInput) << url;
  }
  for (const std::string url : {"http://h/a%20b", "http://h/é", "http://[::1]:8080/f"}) {
    EXPECT_NO_THROW(tools::requireHttp(url)) << url;
  }
}

TEST(Url, isShownWithoutItsPassword) {
  EXPECT_EQ(tools::shownUrl("http://me:pass@host:1/f?a=b:c@d"), "http://me:***@host:1/f?a=b:c@d");
  EXPECT_EQ(tools::shownUrl("https://me:p@ss:w@host"), "https://me:***@host");
  EXPECT_EQ(tools::shownUrl("http://:pass@host#f"), "http://:***@host#f");
  for (const std::string url :
       {"http://host:1/f", "http://me@host:1/f", "http://host/f?q=a:b@c", "http://host"}) {
    EXPECT_EQ(tools::shownUrl(url), url);
  }
  EXPECT_EQ(tools::shownUrl("http://h/\x1B[2J"), "http://h/\\u001b[2J");
}

}  // namespace
}  // namespace hcy::test
