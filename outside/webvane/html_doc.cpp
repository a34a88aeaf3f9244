// The HTML reader: charset, text and simple structure of a page. Nothing is run or loaded.
#include <plat/textconv.h>

#include <cctype>
#include <cstring>

#include "webvane_impl.h"

namespace webvane {

namespace {

char lower(char c) { return (char)std::tolower((unsigned char)c); }
char16_t lower16(char16_t c) { return c >= 'A' && c <= 'Z' ? (char16_t)(c + 32) : c; }
bool is_space16(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_name16(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':';
}

Charset charset_named(std::string name) {
  for (auto& c : name) c = lower(c);
  if (name == "utf-8" || name == "utf8") return Charset::Utf8;
  static const char* const gbk[] = {"gbk", "gb2312", "gb18030", "x-gbk", "cp936", "euc-cn", "windows-936"};
  for (const char* n : gbk)
    if (name == n) return Charset::Gbk;
  return Charset::Unknown;
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || (n == 1 && c < 0xC2) || i + (size_t)n >= s.size() + (n ? 0 : 1)) return false;
    for (int k = 1; k <= n; ++k)
      if (((unsigned char)s[i + k] >> 6) != 2) return false;
    i += (size_t)n + 1;
  }
  return true;
}

struct Entity {
  const char* name;
  char16_t code;
};
const Entity kEntities[] = {
    {"amp", u'&'},      {"lt", u'<'},       {"gt", u'>'},      {"quot", u'"'},   {"apos", u'\''},
    {"nbsp", 0x00A0},   {"copy", 0x00A9},   {"reg", 0x00AE},   {"middot", 0x00B7}, {"hellip", 0x2026},
    {"mdash", 0x2014},  {"ndash", 0x2013},  {"laquo", 0x00AB}, {"raquo", 0x00BB}, {"ldquo", 0x201C},
    {"rdquo", 0x201D},  {"lsquo", 0x2018},  {"rsquo", 0x2019}, {"yen", 0x00A5},   {"times", 0x00D7},
    {"divide", 0x00F7}, {"bull", 0x2022},   {"deg", 0x00B0},   {"trade", 0x2122},
};

// Appends the entity at s[i] ('&') to out and moves past it; a bare '&' stays as it is.
void read_entity(std::u16string_view s, size_t& i, std::u16string& out) {
  size_t end = i + 1;
  while (end < s.size() && end - i <= 10 && s[end] != ';' && (is_name16(s[end]) || s[end] == '#')) ++end;
  if (end >= s.size() || s[end] != ';' || end == i + 1) {
    out += u'&';
    ++i;
    return;
  }
  std::u16string_view name = s.substr(i + 1, end - i - 1);
  char32_t code = 0;
  if (name[0] == '#') {
    bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    for (size_t k = hex ? 2 : 1; k < name.size(); ++k) {
      char16_t c = lower16(name[k]);
      int v = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (v < 0 || code > 0x10FFFF) {
        code = 0;
        break;
      }
      code = code * (hex ? 16 : 10) + (char32_t)v;
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0;
  } else {
    std::string n;
    for (char16_t c : name) n += (char)c;
    for (const Entity& e : kEntities)
      if (n == e.name) code = e.code;
  }
  if (!code) {
    out += u'&';
    ++i;
    return;
  }
  if (code >= 0x10000) {
    code -= 0x10000;
    out += (char16_t)(0xD800 + (code >> 10));
    out += (char16_t)(0xDC00 + (code & 0x3FF));
  } else {
    out += (char16_t)code;
  }
  i = end + 1;
}

struct Tag {
  std::string name;  // lower case ASCII
  bool end = false;
  std::u16string href;
  bool has_href = false;
};

// Reads the tag at s[i] ('<' followed by a name or '/'); i ends after its '>'.
Tag read_tag(std::u16string_view s, size_t& i) {
  Tag t;
  ++i;
  if (i < s.size() && s[i] == '/') t.end = true, ++i;
  while (i < s.size() && is_name16(s[i])) t.name += (char)lower16(s[i++]);
  while (i < s.size() && s[i] != '>') {
    if (is_space16(s[i]) || s[i] == '/') {
      ++i;
      continue;
    }
    std::string attr;
    while (i < s.size() && !is_space16(s[i]) && s[i] != '=' && s[i] != '>') attr += (char)lower16(s[i++]);
    while (i < s.size() && is_space16(s[i])) ++i;
    std::u16string value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && is_space16(s[i])) ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        char16_t q = s[i++];
        while (i < s.size() && s[i] != q) {
          if (s[i] == '&')
            read_entity(s, i, value);
          else
            value += s[i++];
        }
        if (i < s.size()) ++i;
      } else {
        while (i < s.size() && !is_space16(s[i]) && s[i] != '>') value += s[i++];
      }
    }
    if (attr == "href") t.href = value, t.has_href = true;
    if (attr.empty() && i < s.size() && s[i] != '>') ++i;  // a stray '=' or quote
  }
  if (i < s.size()) ++i;
  return t;
}

// Position just after the end tag </name> (case-insensitive), or the end of s.
size_t skip_past_end_tag(std::u16string_view s, size_t i, const std::string& name) {
  while (i < s.size()) {
    size_t lt = s.find(u"</", i);
    if (lt == std::u16string_view::npos) return s.size();
    size_t k = lt + 2, n = 0;
    while (n < name.size() && k < s.size() && lower16(s[k]) == (char16_t)name[n]) ++k, ++n;
    if (n == name.size() && (k >= s.size() || !is_name16(s[k]))) {
      size_t gt = s.find(u'>', k);
      return gt == std::u16string_view::npos ? s.size() : gt + 1;
    }
    i = lt + 2;
  }
  return s.size();
}

bool one_of(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

class Reader {
 public:
  explicit Reader(std::u16string_view s) : s_(s) {}

  Document run() {
    size_t i = 0;
    while (i < s_.size()) {
      char16_t c = s_[i];
      if (c == '<' && i + 1 < s_.size()) {
        char16_t n = s_[i + 1];
        if (s_.substr(i, 4) == u"<!--") {
          size_t e = s_.find(u"-->", i + 4);
          i = e == std::u16string_view::npos ? s_.size() : e + 3;
          continue;
        }
        if (n == '!' || n == '?') {
          size_t e = s_.find(u'>', i);
          i = e == std::u16string_view::npos ? s_.size() : e + 1;
          continue;
        }
        if (is_name16(n) || n == '/') {
          tag(read_tag(s_, i), i);
          continue;
        }
      }
      if (c == '&') {
        std::u16string one;
        read_entity(s_, i, one);
        for (char16_t ch : one) text(ch);
        continue;
      }
      text(c);
      ++i;
    }
    finish_block();
    return std::move(doc_);
  }

 private:
  void tag(const Tag& t, size_t& i) {
    const std::string& n = t.name;
    if (!t.end) {
      if (n == "title") {
        size_t start = i;
        i = skip_past_end_tag(s_, i, "title");
        size_t close = i > start ? s_.rfind(u"</", i - 1) : std::u16string_view::npos;
        title(s_.substr(start, (close == std::u16string_view::npos || close < start ? i : close) - start));
        return;
      }
      // content never shown: scripts, style sheets, frames' and objects' fall-backs, forms' lists
      if (one_of(n, {"script", "style", "iframe", "object", "template", "svg", "math", "select", "textarea"})) {
        i = skip_past_end_tag(s_, i, n);
        return;
      }
    }
    if (n == "br") {
      if (!t.end) line_break();
    } else if (n == "b" || n == "strong") {
      bold_ += t.end ? (bold_ > 0 ? -1 : 0) : 1;
    } else if (n == "a") {
      if (t.end) {
        link_ = -1;
      } else if (t.has_href) {
        doc_.links.push_back(plat::utf16_to_utf8(trimmed(t.href)));
        link_ = (int)doc_.links.size() - 1;
      }
    } else if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') {
      finish_block();
      if (!t.end) start_block(BlockKind::Heading, n[1] - '0', 0);
    } else if (n == "ul" || n == "ol") {
      finish_block();
      if (!t.end)
        lists_.push_back({n == "ol", 0});
      else if (!lists_.empty())
        lists_.pop_back();
    } else if (n == "li") {
      finish_block();
      if (!t.end) {
        int number = 0;
        if (!lists_.empty() && lists_.back().ordered) number = ++lists_.back().count;
        start_block(BlockKind::Item, lists_.empty() ? 1 : (int)lists_.size(), number);
      }
    } else if (n == "pre") {
      finish_block();
      pre_ = !t.end;
    } else if (n == "td" || n == "th") {
      space_ = true;
    } else if (one_of(n, {"p", "div", "section", "article", "header", "footer", "nav", "aside", "main",
                          "blockquote", "center", "form", "table", "tr", "dl", "dt", "dd", "address", "figure",
                          "figcaption", "hr", "body", "html", "caption", "fieldset", "legend"})) {
      finish_block();
    }
    // every other element (images, frames, links to style sheets, inline styles) adds nothing
  }

  static std::u16string trimmed(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && is_space16(s[a])) ++a;
    while (b > a && is_space16(s[b - 1])) --b;
    return s.substr(a, b - a);
  }

  void title(std::u16string_view raw) {
    std::u16string t;
    bool space = false;
    for (size_t i = 0; i < raw.size();) {
      std::u16string one;
      if (raw[i] == '&')
        read_entity(raw, i, one);
      else
        one = raw[i++];
      for (char16_t c : one) {
        if (is_space16(c)) {
          space = !t.empty();
          continue;
        }
        if (space) t += u' ', space = false;
        t += c;
      }
    }
    if (doc_.title.empty()) doc_.title = t;
  }

  void start_block(BlockKind kind, int level, int number) {
    open_ = true;
    cur_ = Block{};
    cur_.kind = kind;
    cur_.level = level;
    cur_.number = number;
    space_ = false;
  }

  void finish_block() {
    if (!open_) return;
    open_ = false;
    while (!cur_.runs.empty() && cur_.runs.back().text == u"\n") cur_.runs.pop_back();
    if (cur_.runs.empty() && cur_.kind != BlockKind::Item) return;
    doc_.blocks.push_back(std::move(cur_));
    cur_ = Block{};
  }

  void line_break() {
    if (!open_) start_block(BlockKind::Paragraph, 0, 0);
    Run r;
    r.text = u"\n";
    cur_.runs.push_back(std::move(r));
    space_ = false;
  }

  void text(char16_t c) {
    if (pre_ && c == '\n') {
      line_break();
      return;
    }
    if (c == '\r') return;
    if (is_space16(c) && !pre_) {
      if (open_ && !cur_.runs.empty() && cur_.runs.back().text != u"\n") space_ = true;
      return;
    }
    if (!open_) start_block(BlockKind::Paragraph, 0, 0);
    if (space_) {
      space_ = false;
      append(u' ');
    }
    append(c == '\t' ? u' ' : c);
  }

  void append(char16_t c) {
    bool bold = bold_ > 0;
    if (cur_.runs.empty() || cur_.runs.back().bold != bold || cur_.runs.back().link != link_ ||
        cur_.runs.back().text == u"\n") {
      Run r;
      r.bold = bold;
      r.link = link_;
      cur_.runs.push_back(std::move(r));
    }
    cur_.runs.back().text += c;
  }

  struct List {
    bool ordered;
    int count;
  };
  std::u16string_view s_;
  Document doc_;
  Block cur_;
  bool open_ = false;
  bool space_ = false;
  bool pre_ = false;
  int bold_ = 0;
  int link_ = -1;
  std::vector<List> lists_;
};

}  // namespace

Charset declared_charset(std::string_view html) {
  std::string head(html.substr(0, 8192));
  for (auto& c : head) c = lower(c);
  size_t at = 0;
  while ((at = head.find("<meta", at)) != std::string::npos) {
    size_t end = head.find('>', at);
    if (end == std::string::npos) end = head.size();
    size_t cs = head.find("charset", at);
    if (cs != std::string::npos && cs < end) {
      size_t i = cs + 7;
      while (i < end && (head[i] == ' ' || head[i] == '=' || head[i] == '"' || head[i] == '\'')) ++i;
      std::string name;
      while (i < end && (std::isalnum((unsigned char)head[i]) || head[i] == '-' || head[i] == '_')) name += head[i++];
      Charset c = charset_named(name);
      if (c != Charset::Unknown) return c;
    }
    at = end;
  }
  return Charset::Unknown;
}

std::u16string decode_page(std::string_view bytes) {
  if (bytes.size() >= 3 && (unsigned char)bytes[0] == 0xEF && (unsigned char)bytes[1] == 0xBB &&
      (unsigned char)bytes[2] == 0xBF)
    return plat::utf8_to_utf16(bytes.substr(3));
  Charset c = declared_charset(bytes);
  if (c == Charset::Unknown) c = valid_utf8(bytes) ? Charset::Utf8 : Charset::Gbk;
  return c == Charset::Utf8 ? plat::utf8_to_utf16(bytes) : plat::gbk_to_utf16(bytes);
}

Document parse_html(std::u16string_view html) { return Reader(html).run(); }

Document own_page(const char* title_gbk, const std::vector<std::string>& lines_gbk) {
  Document d;
  d.title = plat::gbk_to_utf16(title_gbk ? title_gbk : "");
  for (const std::string& line : lines_gbk) {
    Block b;
    Run r;
    r.text = plat::gbk_to_utf16(line);
    b.runs.push_back(std::move(r));
    d.blocks.push_back(std::move(b));
  }
  return d;
}

}  // namespace webvane
