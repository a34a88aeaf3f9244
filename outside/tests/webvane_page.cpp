// Webvane's page reader: the charset a page declares, and the text and structure it reads.
#include <gtest/gtest.h>
#include <plat/textconv.h>

#include <string>

#include "webvane_impl.h"

namespace {

// A compact picture of a document: "T=<title>" then per block its kind ("P", "H<level>",
// "I<depth>[.<number>]"), ":" and its runs: bold in [], links as {text|address}, breaks as "/".
std::string Describe(const webvane::Document& d) {
  std::string out = d.title.empty() ? "" : "T=" + plat::utf16_to_gbk(d.title);
  for (const webvane::Block& b : d.blocks) {
    if (!out.empty()) out += "|";
    switch (b.kind) {
      case webvane::BlockKind::Paragraph: out += "P"; break;
      case webvane::BlockKind::Heading: out += "H" + std::to_string(b.level); break;
      case webvane::BlockKind::Item:
        out += "I" + std::to_string(b.level) + (b.number ? "." + std::to_string(b.number) : "");
        break;
    }
    out += ":";
    for (const webvane::Run& r : b.runs) {
      std::string t = r.text == u"\n" ? "/" : plat::utf16_to_gbk(r.text);
      if (r.bold) t = "[" + t + "]";
      if (r.link >= 0) t = "{" + t + "|" + plat::utf8_to_gbk(d.links[(size_t)r.link]) + "}";
      out += t;
    }
  }
  return out;
}

std::string Read(const std::string& gbk_html) {
  return Describe(webvane::parse_html(webvane::decode_page("<meta charset=gbk>" + gbk_html)));
}

TEST(WebvanePage, ReadsTextAndStructure) {
  struct Case {
    const char* name;
    const char* html;
    const char* want;
  } cases[] = {
      {"spaces and entities", "<p>  a\n b&amp;c &lt;x&gt; &#20013;&#x6587; &bogus; & </p>",
       "P:a b&c <x> 中文 &bogus; &"},
      {"title", "<title> 公告 &amp; 通知 </title><p>x</p>", "T=公告 & 通知|P:x"},
      {"headings and bold", "<h2>标题</h2><p>x<b>粗</b>y<strong>z</strong></p>", "H2:标题|P:x[粗]y[z]"},
      {"line breaks", "<p>一<br>二<br/>三<br></p>", "P:一/二/三"},
      {"lists", "<ol><li>甲<li>乙<ul><li>丙</ul><li>丁</ol><ul><li></ul>", "I1.1:甲|I1.2:乙|I2:丙|I1.3:丁|I1:"},
      {"links", "<p><a href=\" https://a.cn/x?a=1&amp;b=2 \">开户</a> 与 <a>无地址</a></p>",
       "P:{开户|https://a.cn/x?a=1&b=2} 与 无地址"},
      {"nothing run or loaded",
       "<script>alert(\"</p>\");var s='</scr'+'ipt>'</script><style>p{}</style><p>正文<img src=x.png>"
       "<iframe src=y>备用</iframe></p><select><option>甲</select><object data=z>对象</object>",
       "P:正文"},
      {"unclosed", "<p>a<b>b<p>c", "P:a[b]|P:[c]"},
      {"preformatted", "<pre>x\n  y</pre>", "P:x/  y"},
      {"table rows", "<table><tr><td>品种<td>价格</tr><tr><td>Au99.99<td>420.5</table>", "P:品种 价格|P:Au99.99 420.5"},
      {"comments and declarations", "<!DOCTYPE html><!-- <p>no</p> --><?xml x?><p>yes</p>", "P:yes"},
      {"text outside blocks", "前<div>中</div>后", "P:前|P:中|P:后"},
      {"bad references, unknown and stray tags", "<h7>&#xFFFFFFFF;&#55296;&#0;</b></b>z", "P:&#xFFFFFFFF;&#55296;&#0;z"},
      {"unterminated attribute", "<p>x</p><p <a href=\"y>z</a>", "P:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.html), c.want) << c.name;
}

TEST(WebvanePage, DeclaredCharsets) {
  using webvane::Charset;
  struct Case {
    std::string head;
    Charset want;
  } cases[] = {
      {"<meta charset=\"UTF-8\">", Charset::Utf8},
      {"<META HTTP-EQUIV=Content-Type CONTENT='text/html;charset=GB2312'>", Charset::Gbk},
      {"<meta charset=gb18030>", Charset::Gbk},
      {"<meta name=\"keywords\" content=\"charset\">", Charset::Unknown},
      {"<meta charset=big5>", Charset::Unknown},
      {"<p>charset=utf-8</p>", Charset::Unknown},
      {std::string(9000, ' ') + "<meta charset=utf-8>", Charset::Unknown},  // past the head
  };
  for (const Case& c : cases) EXPECT_EQ(webvane::declared_charset(c.head), c.want) << c.head.substr(0, 60);
  // undeclared: UTF-8 when the bytes are, else GBK; a byte-order mark wins
  const std::string utf8 = reinterpret_cast<const char*>(u8"<p>黄金</p>");
  EXPECT_EQ(plat::utf16_to_gbk(webvane::decode_page(utf8)), "<p>黄金</p>");
  EXPECT_EQ(plat::utf16_to_gbk(webvane::decode_page("<p>黄金</p>")), "<p>黄金</p>");
  EXPECT_EQ(plat::utf16_to_gbk(webvane::decode_page("\xEF\xBB\xBF<meta charset=gbk>" + utf8)),
            "<meta charset=gbk><p>黄金</p>");
}

}  // namespace
