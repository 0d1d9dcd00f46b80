#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/spawned_process.h"
#include "support/temp_directory.h"

namespace kelvor::test_support {

// WebDriver's key values for the keys that are not characters.
namespace web_keys {
inline constexpr const char* kBackspace = "\xee\x80\x83";  // U+E003
inline constexpr const char* kEnter = "\xee\x80\x87";      // U+E007
inline constexpr const char* kLeft = "\xee\x80\x92";       // U+E012
inline constexpr const char* kRight = "\xee\x80\x94";      // U+E014
}  // namespace web_keys

// Debian's Chromium, headless, driven through its ChromeDriver over WebDriver's HTTP API on
// 127.0.0.1: a fresh profile of its own, none of Chromium's own network traffic, and
// --no-sandbox only when the tests run as root (Chromium refuses to start as root without it).
// Chromium and ChromeDriver are found on PATH, or named by KELVOR_CHROMIUM and
// KELVOR_CHROMEDRIVER.
class HeadlessBrowser {
 public:
  struct Options {
    int window_width = 1200;
    int window_height = 900;
  };

  // Throws std::runtime_error, with the driver's log, when no browser session starts.
  explicit HeadlessBrowser(Options options);
  HeadlessBrowser() : HeadlessBrowser(Options{}) {}
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  void Open(const std::string& url);
  // A script's value (its `return`), run in the page with the arguments as `arguments`.
  nlohmann::json Execute(const std::string& script,
                         nlohmann::json arguments = nlohmann::json::array());
  // The same for a script that ends by calling its last argument with its value.
  nlohmann::json ExecuteAsync(const std::string& script,
                              nlohmann::json arguments = nlohmann::json::array());
  // Presses and releases each key in turn, as real key events to the focused page: a
  // character, or a value of web_keys.
  void Press(const std::vector<std::string>& keys);
  // Each character of text as a key.
  void Type(const std::string& text);
  // The page as shown, a PNG in base64.
  std::string ScreenshotPng();

 private:
  nlohmann::json Command(const char* method, const std::string& path,
                         const std::optional<nlohmann::json>& body);

  TempDirectory profile_;
  int driver_port_ = 0;
  std::optional<SpawnedProcess> driver_;
  std::string session_;
};

// The text of a file next to the tests (a script for the page); throws when it cannot be read.
std::string ReadScript(const std::string& path);

}  // namespace kelvor::test_support
