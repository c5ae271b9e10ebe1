// URLs as texts show them: a password is never shown, whether or not the text
// is a URL that can be read.

#include <gtest/gtest.h>

#include <string>

#include "api/url.hpp"

namespace pelk::api {
namespace {

TEST(ShownUrl, PasswordIsMaskedAndTheRestKept) {
  struct Case {
    std::string given;
    std::string shown;
  };
  const Case kCases[] = {
      {"http://user:pass@host", "http://user:***@host"},
      {"https://user:pa:ss@node.example:8888/v1?x=1#f", "https://user:***@node.example:8888/v1?x=1#f"},
      {"http://user:pa%40ss@[::1]:80/x", "http://user:***@[::1]:80/x"},
      {"HTTP://User:P@Host", "HTTP://User:***@Host"},
      {"socks5h://u:p@proxy:1080/", "socks5h://u:***@proxy:1080/"},
      {"http://user:@host", "http://user:***@host"},
      {"http://:pass@host", "http://:***@host"},
      // No password.
      {"http://user@host", "http://user@host"},
      {"http://host:8888/a?mail=b:c@d", "http://host:8888/a?mail=b:c@d"},
      {"http://127.0.0.1:8888", "http://127.0.0.1:8888"},
      {"not a url", "not a url"},
      {"", ""},
      // Texts the URL parser cannot read.
      {"http://user:pass@", "http://user:***@"},
      {"http://user:pass@host:99999", "http://user:***@host:99999"},
      {"http://user:p@ss@host/", "http://user:***@host/"},
      {"http://user:pa/ss@host", "http://user:***@host"},
      {"http://user:pa?ss@host#x", "http://user:***@host#x"},
      {"http://user:pass@ho st", "http://user:***@ho st"},
      {"http://user:pass@host\n", "http://user:***@host\n"},
      {std::string("http://user:pa\0ss@host", 22), "http://user:***@host"},
      {"user:pass@host:8888", "user:***@host:8888"},
      {"http//user:pass@host", "http//user:***@host"},
      // Which part is the password is anyone's guess: all that may be is
      // masked.
      {"http://user@host:99999/?a=b:c@d", "http://user@host:***@d"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(shown_url(c.given), c.shown);
  }
}

}  // namespace
}  // namespace pelk::api
