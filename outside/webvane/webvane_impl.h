// Webvane's internals: the document model and its HTML reader, the loader of addresses, the
// view window, and the link hand-over.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "WebClient.h"  // WEBVANE_API

namespace ZYNS {
struct ST_PROXY_INFO;
}

namespace webvane {

// ---- document ------------------------------------------------------------------------------
// A run of text in one style. text is UTF-16; a run of only u"\n" is a line break.
struct Run {
  std::u16string text;
  bool bold = false;
  int link = -1;  // index into Document::links, -1 none
};
enum class BlockKind { Paragraph, Heading, Item };
struct Block {
  BlockKind kind = BlockKind::Paragraph;
  int level = 0;   // heading 1..6; list depth for items (1 = outermost)
  int number = 0;  // ordered-list item number, 0: bullet
  std::vector<Run> runs;
};
// What the view shows of a page: the title, the blocks in order, the links' addresses (as
// written in the page, UTF-8).
struct Document {
  std::u16string title;
  std::vector<Block> blocks;
  std::vector<std::string> links;
};

enum class Charset { Unknown, Utf8, Gbk };
// The charset a page declares (<meta charset> or http-equiv Content-Type), Unknown when none.
WEBVANE_API Charset declared_charset(std::string_view html);
// The page's bytes as UTF-16 in its declared charset; undeclared: UTF-8 when the bytes are
// valid UTF-8, else GBK. A UTF-8 byte-order mark wins.
WEBVANE_API std::u16string decode_page(std::string_view bytes);
// Reads the page's text and structure. Scripts, style sheets, images, frames and objects are
// skipped; malformed markup gives whatever text it holds, never a failure.
WEBVANE_API Document parse_html(std::u16string_view html);
// The view's own page: a title and lines of GBK text.
Document own_page(const char* title_gbk, const std::vector<std::string>& lines_gbk);

// ---- addresses -----------------------------------------------------------------------------
enum class AddressKind { Empty, Blank, File, Http, Other };
AddressKind address_kind(std::string_view url);
// The Linux path of a local address (a Windows path or a file:// address), "" when none.
std::string local_path(std::string_view url);
bool is_web_link(std::string_view url);  // http:// or https://, any case

// What a load gave: the page's bytes, or an error text (GBK) for the own page.
struct Loaded {
  bool ok = false;
  std::string bytes;
  std::string error;
};
Loaded load_file(const std::string& host_path);
// The user's proxy settings (UI thread: the settings file may be rewritten as it is read).
ZYNS::ST_PROXY_INFO proxy_settings();
// The utility library's HTTP client: certificate verified, through proxy, with a time-out.
// Blocking; any thread.
Loaded load_http(const std::string& url, const ZYNS::ST_PROXY_INFO& proxy);

// ---- view ----------------------------------------------------------------------------------
// The view window class "WebvaneView": a child window that shows one document. Made over
// rect (parent client coordinates) with the style (WS_CHILD added) and the control id.
WEBVANE_API HWND create_view(HWND parent, const RECT& rect, UINT id, DWORD style);
// Opens the address in the view: a local file at once, an http/https address on a worker
// thread (the view shows the page when it arrives). Nothing when view is not a view.
WEBVANE_API void navigate(HWND view, const std::string& url_gbk);
// The address the view shows (GBK), "" when view is not a view.
WEBVANE_API std::string view_address(HWND view);
// The page's title as the view shows it (GBK), "" when none.
WEBVANE_API std::string view_title(HWND view);
// The view's text, block by block, one line each (GBK), for tests and the benchmark.
WEBVANE_API std::string view_text(HWND view);
// True while a web load is outstanding.
WEBVANE_API bool view_loading(HWND view);

// Hands an http/https address (GBK) to the system browser; under the headless display only
// recorded (handed_links). Any thread.
void hand_to_system_browser(const std::string& url);
// Starts xdg-open from the PATH with the address (UTF-8 on the command line) as its one
// argument, no shell. False when it cannot be started.
WEBVANE_API bool start_system_browser(const std::string& url);

}  // namespace webvane
