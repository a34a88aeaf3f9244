// Printer DCs: pages drawn through cairo onto a PDF surface in printer pixels (text stays
// text), jobs written to a temporary file and renamed when finished, then handed to CUPS.
#include <cairo-pdf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "gdi_impl.h"
#include "plat/paths.h"

// Gives a printer DC its job and page metrics, and turns GDI print calls into pages of a PDF.
// printer_dc_init attaches the job, StartDocA opens the cairo surface, StartPage maps it to
// printer pixels, and printer_target hands the context to the vec_ functions while a page is open.
// EndPage emits the page, and EndDoc moves the file into place and may queue it through lp. The
// print calls reach the job through JobRef, which holds the DC lock for the whole call, and
// failures after the document is open go through abort_job.
extern char** environ;

namespace plat::gdi {

// State of one printer DC, reused from document to document. An open page implies an open
// document; surf and cr are set while a document is open. A non-empty tmp_path names an unfinished
// file that abort_job must delete.
struct PrintJob {
  std::string printer;  // GBK
  int paper = DMPAPER_A4, orientation = DMORIENT_PORTRAIT, dpi = 600;
  int copies = 1;  // made by the printer (CUPS), not repeated in the file
  std::string output;  // Windows path given to CreateDC (print to file)
  bool doc_open = false, page_open = false;
  cairo_surface_t* surf = nullptr;
  cairo_t* cr = nullptr;
  std::string tmp_path;     // host path being written
  std::string folder_host;  // where the final file goes
  std::string final_base;   // file name without ".pdf" (host, UTF-8) or the full output path
  bool to_file = false;     // DOCINFO or CreateDC named the file
  std::string title;        // UTF-8
  ABORTPROC abort = nullptr;
  int pages = 0;
};

namespace {

struct Paper {
  int id;
  int w10mm, h10mm;  // tenths of a millimetre
};
const Paper kPapers[] = {{DMPAPER_LETTER, 2159, 2794}, {DMPAPER_A3, 2970, 4200}, {DMPAPER_A4, 2100, 2970},
                         {DMPAPER_A5, 1480, 2100}, {DMPAPER_B5, 1820, 2570}};

const Paper* find_paper(int id) {
  for (auto& p : kPapers)
    if (p.id == id) return &p;
  return nullptr;
}

// Derives page metrics from paper, orientation and dpi, and must run again when one of them
// changes. A4 is 2100 by 2970 tenths of a millimetre, and an inch is 254 of them, so at 600 dpi
// the sheet is 4961 by 7016 pixels. The offset is 100, leaving a printable area of 4761 by 6816.
void compute_caps(const PrintJob& j, PrinterCaps* c) {
  const Paper* p = find_paper(j.paper);
  if (!p) p = find_paper(DMPAPER_A4);
  int w = (int)std::lround(p->w10mm / 254.0 * j.dpi), h = (int)std::lround(p->h10mm / 254.0 * j.dpi);
  if (j.orientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  c->dpi_x = c->dpi_y = j.dpi;
  c->phys_w = w;
  c->phys_h = h;
  c->off_x = c->off_y = j.dpi / 6;  // a sixth of an inch unprintable at each edge
  c->horz = w - 2 * c->off_x;
  c->vert = h - 2 * c->off_y;
}

std::atomic<int> g_job_ids{0};
std::mutex g_last_mutex;
std::string g_last_output;

// The program's path entry for `name`, or "".
std::string find_on_path(const char* name) {
  const char* path = getenv("PATH");
  if (!path) return {};
  std::string p(path);
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    // Empty PATH entries are skipped, not read as the current directory.
    if (!dir.empty()) {
      std::string f = dir + "/" + name;
      if (access(f.c_str(), X_OK) == 0) return f;
    }
    start = end + 1;
  }
  return {};
}

// Runs a program (no shell) with LC_ALL=C and returns its standard output; stops it after
// a few seconds of silence. False when it could not run or failed.
bool run_capture(const std::string& prog, const std::vector<std::string>& args, std::string* out) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child, while the copy that dup2 places on
  // descriptor 1 stays open there.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(prog.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  // An inherited LC_ALL is dropped so that the one added below is the single entry.
  for (char** e = environ; e && *e; ++e)
    if (strncmp(*e, "LC_ALL=", 7) != 0) env_s.push_back(*e);
  env_s.push_back("LC_ALL=C");
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent must give up its write end, or read would never see the end of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  char buf[512];
  bool timed_out = false;
  for (;;) {
    pollfd pf{fds[0], POLLIN, 0};
    // The three seconds count from the latest output, so a slow program that keeps writing is not
    // stopped.
    int pr = poll(&pf, 1, 3000);
    if (pr == 0) {
      timed_out = true;
      break;
    }
    if (pr < 0 && errno == EINTR) continue;
    if (pr < 0) break;
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    // Past about 64 KB the output is still read but thrown away, so the child does not block on a
    // full pipe.
    if (out->size() < 65536) out->append(buf, (size_t)n);
  }
  close(fds[0]);
  if (timed_out) kill(pid, SIGKILL);
  int st = 0;
  // Reaps the child in every case, also after a kill, so no zombie is left.
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return !timed_out && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// The CUPS default destination, or "" when there is no `lp` or no default.
std::string cups_default() {
  // Without lp nothing could be queued by send_to_cups, so a default reported by lpstat would be
  // of no use.
  if (find_on_path("lp").empty()) return {};
  std::string lpstat = find_on_path("lpstat");
  if (lpstat.empty()) return {};
  std::string out;
  if (!run_capture(lpstat, {"-d"}, &out)) return {};
  // This English text is why run_capture forces the C locale. From "system default destination:
  // Office" the code below takes "Office", ending at the first space or line break.
  const char* key = "system default destination:";
  size_t p = out.find(key);
  if (p == std::string::npos) return {};
  p += strlen(key);
  while (p < out.size() && out[p] == ' ') ++p;
  size_t e = p;
  while (e < out.size() && out[e] != '\n' && out[e] != '\r' && out[e] != ' ') ++e;
  return out.substr(p, e - p);
}

// Hands a finished file to `lp`; the child is reaped in the background.
void send_to_cups(const std::string& dest, const std::string& file, const std::string& title, int copies) {
  std::string lp = find_on_path("lp");
  if (lp.empty()) return;
  std::vector<std::string> args{lp, "-d", dest};
  if (copies > 1) {
    args.push_back("-n");
    args.push_back(std::to_string(copies));
  }
  if (!title.empty()) {
    args.push_back("-t");
    args.push_back(title);
  }
  // Ends the options, so the file name is not read as one whatever it starts with.
  args.push_back("--");
  args.push_back(file);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, lp.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return;
  // The pid is copied because the thread outlives this call. Waiting here instead would hold up
  // the caller until lp exits.
  std::thread([pid] {
    int st;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// A file-name part from a document name: no separators or reserved characters.
std::string safe_name(const std::string& utf8) {
  std::string s;
  // The cast matters for UTF-8: bytes from 0x80 up would be negative as signed char and be
  // replaced as control characters. "a/b:c. " becomes "a_b_c" once the trailing space and dot are
  // trimmed below.
  for (char c : utf8) s += (strchr("\\/:*?\"<>|", c) || (unsigned char)c < 0x20) ? '_' : c;
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  // A name trimmed to nothing becomes "print", and ".x" becomes "print.x", so the result is not a
  // hidden file.
  if (s.empty() || s[0] == '.') s.insert(0, "print");
  if (s.size() > 120) s.resize(120);
  return s;
}

// Accepts a job with either pointer already null, and nulls both so a second call does nothing.
// Finishing the surface writes the rest of the PDF to its file.
void close_surface(PrintJob& j) {
  if (j.cr) cairo_destroy(j.cr);
  if (j.surf) {
    cairo_surface_finish(j.surf);
    cairo_surface_destroy(j.surf);
  }
  j.cr = nullptr;
  j.surf = nullptr;
}

// Drops the document but keeps paper, dpi, copies and the abort procedure, so StartDoc can be
// called again. The surface is closed before the unlink because closing still writes to the file.
void abort_job(PrintJob& j) {
  close_surface(j);
  if (!j.tmp_path.empty()) unlink(j.tmp_path.c_str());
  j.tmp_path.clear();
  j.doc_open = j.page_open = false;
}

// Takes over the fields that are flagged and set; a null dm changes nothing. Unknown paper or
// orientation returns false, possibly after the paper was stored, so callers must discard the job
// or work on a copy. Resolution is held to 72 to 1200 and copies to 999, while negative qualities
// leave the dpi as it was.
bool apply_devmode(PrintJob& j, const DEVMODEA* dm) {
  if (!dm) return true;
  if ((dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize) {
    if (!find_paper(dm->dmPaperSize)) return false;
    j.paper = dm->dmPaperSize;
  }
  if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation) {
    if (dm->dmOrientation != DMORIENT_PORTRAIT && dm->dmOrientation != DMORIENT_LANDSCAPE) return false;
    j.orientation = dm->dmOrientation;
  }
  if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) j.dpi = std::clamp<int>(dm->dmPrintQuality, 72, 1200);
  if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) j.copies = std::min<int>(dm->dmCopies, 999);
  return true;
}

// The printer DC of a handle with its lock held, or null (last error set).
struct JobRef {
  // Declared before lk so that it is destroyed after it: the mutex lives in the DC and must be
  // unlocked while the DC still exists.
  std::shared_ptr<DC> dc;
  std::unique_lock<std::recursive_mutex> lk;
  PrintJob* job = nullptr;
  explicit JobRef(HDC h) : dc(get_dc(h)) {
    if (!dc) {
      SetLastError(ERROR_INVALID_HANDLE);
      return;
    }
    // The mutex is recursive, so an abort procedure called under this lock may use the same DC
    // from its own thread.
    lk = std::unique_lock<std::recursive_mutex>(dc->m);
    // A DC without a job is not a printer DC.
    if (!dc->job) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return;
    }
    job = dc->job.get();
  }
};

// Asks the program whether to go on. No procedure means yes; FALSE makes StartPage and EndPage
// discard the whole document.
bool call_abort(HDC h, PrintJob& j) {
  if (!j.abort) return true;
  return j.abort(h, 0) != FALSE;
}

}  // namespace

// Accepts the current printer name or "PDF" as device, and "WINSPOOL" or "PDF" as driver, ignoring
// case. Either may be null or empty, but not both null. The DC is changed only after all checks
// pass, so a false return leaves it as it was.
bool printer_dc_init(DC& dc, LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* dm) {
  std::string name = plat::print_printer_name();
  bool ok_driver = !driver || !*driver || strcasecmp(driver, "WINSPOOL") == 0 || strcasecmp(driver, "PDF") == 0;
  bool ok_device = !device || !*device || strcasecmp(device, name.c_str()) == 0 || strcasecmp(device, "PDF") == 0;
  if (!ok_driver || !ok_device || (!driver && !device)) return false;
  auto j = std::make_shared<PrintJob>();
  j->printer = name;
  if (!apply_devmode(*j, dm)) return false;
  // "FILE:" names no path, so such a job gets a generated name in the output folder.
  if (output && *output && strcasecmp(output, "FILE:") != 0) j->output = output;
  dc.job = j;
  dc.caps = std::make_shared<PrinterCaps>();
  compute_caps(*j, dc.caps.get());
  return true;
}

// A document still open when the DC goes away is discarded, not finished.
void printer_dc_close(DC& dc) {
  if (dc.job && dc.job->doc_open) abort_job(*dc.job);
}

int printer_caps(const PrinterCaps& c, int index) {
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return c.horz;
    case VERTRES: return c.vert;
    // The size in millimetres covers the printable area, not the sheet: 4761 pixels at 600 dpi
    // give 202.
    case HORZSIZE: return (int)std::lround(c.horz * 25.4 / c.dpi_x);
    case VERTSIZE: return (int)std::lround(c.vert * 25.4 / c.dpi_y);
    case LOGPIXELSX: return c.dpi_x;
    case LOGPIXELSY: return c.dpi_y;
    case PHYSICALWIDTH: return c.phys_w;
    case PHYSICALHEIGHT: return c.phys_h;
    case PHYSICALOFFSETX: return c.off_x;
    case PHYSICALOFFSETY: return c.off_y;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    default: return 0;
  }
}

// Fills t for drawing on the open page, in pixels counted from the printable corner. False means
// there is nothing to draw on: no open page, or a clip that leaves nothing of it.
bool printer_target(DC& dc, Target* t) {
  PrintJob* j = dc.job.get();
  if (!j || !j->page_open || !j->cr) return false;
  t->bmp = nullptr;
  t->vec = j->cr;
  Region page = Region::rect(0, 0, dc.caps->horz, dc.caps->vert);
  // Without a clip in the DC, the clip set by StartPage is enough and VecScope can skip its save
  // and restore.
  t->vec_whole_page = !dc.st.has_clip;
  t->set_own_clip(dc.st.has_clip ? Region::combine(page, dc.st.clip, RGN_AND) : std::move(page));
  return !t->clip->empty();
}

// Limits drawing to the target's clip for the lifetime of the object. On a whole page nothing is
// saved, so colours and line settings stay in the context after the scope ends, and drawing code
// must set those it depends on.
VecScope::VecScope(const Target& t) : cr(t.vec), saved(!t.vec_whole_page) {
  cairo_new_path(cr);
  if (!saved) return;  // the page itself clips to the printable area
  cairo_save(cr);
  // The rectangles go into one path so that the clip is their union; clipping one by one would
  // intersect them.
  for (const RECT& r : t.clip->rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr);
}
VecScope::~VecScope() {
  if (saved) cairo_restore(cr);
}

void vec_set_color(cairo_t* cr, COLORREF c) {
  c = resolve_color(c);
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Paints the colour through the mask's coverage, with the mask's corner at (x0 + dx, y0 + dy). The
// image surface uses the mask's own memory without copying it.
void vec_mask(const Target& t, const Mask& m, int dx, int dy, COLORREF color) {
  if (m.empty()) return;
  VecScope v(t);
  cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<uint8_t*>(m.a.data()), CAIRO_FORMAT_A8, m.w,
                                                           m.h, m.stride);
  vec_set_color(v.cr, color);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_matrix_t pm;
  // A pattern matrix maps page to pattern coordinates, hence the minus signs: with x0 = 2 and dx =
  // 100, page x 102 reads mask column 0.
  cairo_matrix_init_translate(&pm, -(m.x0 + dx), -(m.y0 + dy));
  cairo_pattern_set_matrix(p, &pm);
  cairo_mask(v.cr, p);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(s);
}

void vec_fill_rect(const Target& t, const RECT& r, COLORREF color) {
  // cairo would also fill a rectangle with negative width or height, so inverted ones are stopped
  // here.
  if (r.left >= r.right || r.top >= r.bottom) return;
  VecScope v(t);
  vec_set_color(v.cr, color);
  cairo_rectangle(v.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(v.cr);
}

// Fills the path with the given rule when width is zero or less, and otherwise strokes it with
// that width in printer pixels.
void vec_draw(const Target& t, const std::function<void(cairo_t*)>& path, COLORREF color, double width,
              const std::vector<double>* dashes, cairo_fill_rule_t rule) {
  VecScope v(t);
  cairo_new_path(v.cr);
  // The callback may scale or rotate while building the path. Undoing that before the stroke keeps
  // the pen width even in all directions.
  cairo_save(v.cr);
  path(v.cr);
  cairo_restore(v.cr);  // the path stays, in device pixels
  vec_set_color(v.cr, color);
  if (width <= 0) {
    cairo_set_fill_rule(v.cr, rule);
    cairo_fill(v.cr);
    return;
  }
  cairo_set_line_width(v.cr, width);
  // Solid lines reset the dashes explicitly, because on an unclipped page the previous line's
  // pattern is still set.
  if (dashes && !dashes->empty()) cairo_set_dash(v.cr, dashes->data(), (int)dashes->size(), 0);
  else cairo_set_dash(v.cr, nullptr, 0, 0);
  cairo_set_line_cap(v.cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(v.cr);
}

// Draws part of a bitmap scaled to the target rectangle. The source is cropped to the bitmap, but
// the scale still comes from the full sw and sh, so the visible part keeps its place. With sx =
// -10, sw = 100 and dw = 200, columns 0 to 89 are drawn starting 20 pixels right of dx.
void vec_image(const Target& t, const Bitmap& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
  int x0 = std::max(sx, 0), y0 = std::max(sy, 0);
  int x1 = std::min(sx + sw, src.width), y1 = std::min(sy + sh, src.height);
  // A zero or negative sw or sh also ends here, since sx + sw cannot exceed x0, so the divisions
  // below have a positive divisor. Negative dw or dh passes and mirrors the image.
  if (x0 >= x1 || y0 >= y1 || dw == 0 || dh == 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, x1 - x0, y1 - y0);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  uint8_t* d = cairo_image_surface_get_data(s);
  int ds = cairo_image_surface_get_stride(s);
  for (int y = y0; y < y1; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(d + (size_t)(y - y0) * ds);
    const uint32_t* in = src.row(y) + x0;
    // Monochrome sources become pure black or white: a pixel with any colour bit set is white, and
    // its top byte is ignored.
    for (int x = 0; x < x1 - x0; ++x) out[x] = src.mono() ? (in[x] & 0xFFFFFF ? 0xFFFFFF : 0) : in[x];
  }
  // The pixels were written directly, so cairo has to be told that they changed.
  cairo_surface_mark_dirty(s);
  VecScope v(t);
  cairo_save(v.cr);
  cairo_translate(v.cr, dx, dy);
  cairo_scale(v.cr, (double)dw / sw, (double)dh / sh);
  cairo_set_source_surface(v.cr, s, x0 - sx, y0 - sy);
  cairo_pattern_set_filter(cairo_get_source(v.cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(v.cr, x0 - sx, y0 - sy, x1 - x0, y1 - y0);
  cairo_fill(v.cr);
  cairo_restore(v.cr);
  cairo_surface_destroy(s);
}

}  // namespace plat::gdi

using namespace plat::gdi;

// The name is not cached: each call runs lpstat again and can wait for its timeout.
std::string plat::print_printer_name() {
  std::string d = cups_default();
  return d.empty() ? "PDF" : plat::utf8_to_gbk(d);
}

bool plat::print_has_cups() { return !cups_default().empty(); }

// Returns a Windows path, or "" when the folder cannot be had, which StartDocA reports as
// ERROR_PATH_NOT_FOUND.
std::string plat::print_output_folder() {
  char path[MAX_PATH] = {0};
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) return {};
  return PathIsDirectoryA(path) ? path : "";
}

std::string plat::print_last_output() {
  std::lock_guard<std::mutex> lk(g_last_mutex);
  return g_last_output;
}

// Zero for paper or orientation, and zero or less for dpi, keeps the current value. Everything is
// checked before anything is stored, so a refused call changes nothing. An open document is
// refused; ResetDCA is the call that works between its pages.
bool plat::print_set_paper(HDC printer, int paper, int orientation, int dpi) {
  JobRef r(printer);
  if (!r.job || r.job->doc_open) return false;
  if (paper && !find_paper(paper)) return false;
  if (orientation && orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE) return false;
  if (paper) r.job->paper = paper;
  if (orientation) r.job->orientation = orientation;
  if (dpi > 0) r.job->dpi = std::clamp(dpi, 72, 1200);
  compute_caps(*r.job, r.dc->caps.get());
  return true;
}

// Makes a memory DC report a printer's metrics while drawing at another scale, as for a preview.
// An offset of 100 pixels with sx = 0.25 puts the origin at 25. A null caps_from removes the
// metrics and resets the origin.
bool plat::gdi_set_device_scale(HDC memdc, HDC caps_from, double sx, double sy) {
  auto dc = get_dc(memdc);
  if (!dc || dc->job || sx <= 0 || sy <= 0) return false;
  std::shared_ptr<PrinterCaps> caps;
  if (caps_from) {
    auto src = get_dc(caps_from);
    if (!src || !src->caps) return false;
    std::lock_guard<std::recursive_mutex> lk(src->m);
    // A copy, so later paper changes on the printer do not reach this DC. The source lock ends
    // with this block, so the two DC locks are not held together.
    caps = std::make_shared<PrinterCaps>(*src->caps);
  }
  std::lock_guard<std::recursive_mutex> lk(dc->m);
  dc->caps = caps;
  dc->post_sx = sx;
  dc->post_sy = sy;
  // device point (0, 0) is the printable area's corner on the paper
  dc->origin = caps ? POINT{(LONG)std::lround(caps->off_x * sx), (LONG)std::lround(caps->off_y * sy)} : POINT{0, 0};
  return true;
}

int WINAPI StartDocA(HDC hdc, const DOCINFOA* di) {
  JobRef r(hdc);
  if (!r.job) return SP_ERROR;
  PrintJob& j = *r.job;
  if (j.doc_open) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  std::string doc = di && di->lpszDocName ? plat::gbk_to_utf8(di->lpszDocName) : "";
  // The name in DOCINFO wins over the one given to CreateDC; with neither, a file name is made
  // from the title and the time.
  std::string output = di && di->lpszOutput && *di->lpszOutput && strcasecmp(di->lpszOutput, "FILE:") != 0
                           ? std::string(di->lpszOutput)
                           : j.output;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!output.empty()) {
    std::string host = plat::to_host_path(output);
    fs::path p(host);
    j.to_file = true;
    j.folder_host = p.parent_path().empty() ? "." : p.parent_path().string();
    j.final_base = host;
  } else {
    std::string folder = plat::print_output_folder();
    if (folder.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return SP_ERROR;
    }
    j.to_file = false;
    j.folder_host = plat::to_host_path(folder);
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    // The stamp counts whole seconds, so two jobs can get the same base name; EndDoc then adds a
    // number.
    j.final_base = safe_name(doc.empty() ? "print" : doc) + "-" + stamp;
  }
  if (!fs::is_directory(j.folder_host, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return SP_ERROR;
  }
  // Placed in the destination folder because rename does not work across file systems.
  std::string tmpl = j.folder_host + "/.print-XXXXXX";
  // mkstemp overwrites the X characters, so it needs a writable, terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  int fd = mkstemp(buf.data());
  if (fd < 0) {
    SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    return SP_ERROR;
  }
  // The descriptor only served to create the file under a unique name; cairo opens it again by
  // path.
  close(fd);
  j.tmp_path = buf.data();
  PrinterCaps& c = *r.dc->caps;
  // PDF sizes are in points, 72 to the inch: 4961 pixels at 600 dpi make about 595.3.
  j.surf = cairo_pdf_surface_create(j.tmp_path.c_str(), c.phys_w * 72.0 / c.dpi_x, c.phys_h * 72.0 / c.dpi_y);
  if (cairo_surface_status(j.surf) != CAIRO_STATUS_SUCCESS) {
    abort_job(j);
    SetLastError(ERROR_ACCESS_DENIED);
    return SP_ERROR;
  }
  if (!doc.empty()) cairo_pdf_surface_set_metadata(j.surf, CAIRO_PDF_METADATA_TITLE, doc.c_str());
  j.cr = cairo_create(j.surf);
  j.title = doc;
  j.pages = 0;
  // Set last, so a failure above leaves no document open and StartDoc can be tried again.
  j.doc_open = true;
  return ++g_job_ids;
}
int WINAPI StartDoc(HDC hdc, const DOCINFOA* di) { return StartDocA(hdc, di); }

int WINAPI StartPage(HDC hdc) {
  JobRef r(hdc);
  if (!r.job) return SP_ERROR;
  PrintJob& j = *r.job;
  if (!j.doc_open || j.page_open) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (!call_abort(hdc, j)) {
    abort_job(j);
    return SP_APPABORT;
  }
  PrinterCaps& c = *r.dc->caps;
  // Set for each page because ResetDCA may have changed paper or dpi since the last one.
  cairo_pdf_surface_set_size(j.surf, c.phys_w * 72.0 / c.dpi_x, c.phys_h * 72.0 / c.dpi_y);
  // Matched by the cairo_restore in EndPage, or in EndDoc if the page is still open there.
  cairo_save(j.cr);
  // Scaling comes first so that the offset below counts in printer pixels: 100 pixels at 600 dpi
  // move the origin 12 points.
  cairo_scale(j.cr, 72.0 / c.dpi_x, 72.0 / c.dpi_y);
  cairo_translate(j.cr, c.off_x, c.off_y);
  cairo_rectangle(j.cr, 0, 0, c.horz, c.vert);  // nothing lands outside the printable area
  cairo_clip(j.cr);
  j.page_open = true;
  return 1;
}

int WINAPI EndPage(HDC hdc) {
  JobRef r(hdc);
  if (!r.job) return SP_ERROR;
  PrintJob& j = *r.job;
  if (!j.page_open) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  cairo_restore(j.cr);
  cairo_show_page(j.cr);
  j.page_open = false;
  ++j.pages;
  // cairo keeps the first error on a context, so a failure while drawing also shows up here, and
  // is reported as a full disk whatever its cause.
  if (cairo_status(j.cr) != CAIRO_STATUS_SUCCESS) {
    abort_job(j);
    SetLastError(ERROR_DISK_FULL);
    return SP_OUTOFDISK;
  }
  if (!call_abort(hdc, j)) {
    abort_job(j);
    return SP_APPABORT;
  }
  return 1;
}

int WINAPI EndDoc(HDC hdc) {
  JobRef r(hdc);
  if (!r.job) return SP_ERROR;
  PrintJob& j = *r.job;
  if (!j.doc_open) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // A page left open is finished as EndPage would do it, but without asking the abort procedure.
  if (j.page_open) {
    cairo_restore(j.cr);
    cairo_show_page(j.cr);
    j.page_open = false;
    ++j.pages;
  }
  cairo_destroy(j.cr);
  j.cr = nullptr;
  // Finishing writes the end of the PDF, so the status is read after it and before the surface is
  // destroyed.
  cairo_surface_finish(j.surf);
  bool ok = cairo_surface_status(j.surf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(j.surf);
  j.surf = nullptr;
  if (!ok) {
    abort_job(j);
    SetLastError(ERROR_DISK_FULL);
    return SP_ERROR;
  }
  // the final name: never over another file, except the one the caller named
  std::string final_path;
  int rc = -1;
  if (j.to_file) {
    final_path = j.final_base;
    rc = rename(j.tmp_path.c_str(), final_path.c_str());
  } else {
    // Tries "name.pdf", then "name-2.pdf" and so on up to "name-999.pdf". RENAME_NOREPLACE makes
    // the existence check and the move one step, so another process cannot slip a file in between.
    for (int n = 1; n < 1000 && rc != 0; ++n) {
      final_path = j.folder_host + "/" + j.final_base + (n > 1 ? "-" + std::to_string(n) : "") + ".pdf";
      rc = renameat2(AT_FDCWD, j.tmp_path.c_str(), AT_FDCWD, final_path.c_str(), RENAME_NOREPLACE);
      // Other errors would not go away with a different name.
      if (rc != 0 && errno != EEXIST) break;
    }
  }
  if (rc != 0) {
    abort_job(j);
    SetLastError(ERROR_ACCESS_DENIED);
    return SP_ERROR;
  }
  // mkstemp creates the file for its owner alone. This gives it the rights of an ordinary new
  // file: 0644 under umask 022, 0600 under 077.
  chmod(final_path.c_str(), 0644 & ~[] { mode_t m = umask(0); umask(m); return m; }());
  // The file is no longer temporary; with the path cleared, a later abort_job cannot delete it.
  j.tmp_path.clear();
  j.doc_open = false;
  {
    std::lock_guard<std::mutex> lk(g_last_mutex);
    g_last_output = final_path;
  }
  // Jobs printed to a named file are not queued. The default printer is looked up afresh, and a
  // failure to queue does not change the result, since the PDF is already in place.
  if (!j.to_file) {
    std::string dest = cups_default();
    if (!dest.empty()) send_to_cups(dest, final_path, j.title, j.copies);
  }
  return 1;
}

int WINAPI AbortDoc(HDC hdc) {
  JobRef r(hdc);
  if (!r.job) return SP_ERROR;
  if (!r.job->doc_open) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  abort_job(*r.job);
  return 1;
}

// The procedure stays set for later documents on this DC; null removes it.
int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
  JobRef r(hdc);
  if (!r.job) return SP_ERROR;
  r.job->abort = proc;
  return 1;
}

HDC WINAPI ResetDCA(HDC hdc, const DEVMODEA* dm) {
  JobRef r(hdc);
  if (!r.job || r.job->page_open) return nullptr;
  // apply_devmode can store a paper before it rejects the orientation, so it works on a copy and
  // the job changes only on success. The copy shares the cairo pointers but does not own them, as
  // PrintJob has no destructor that frees them.
  PrintJob copy = *r.job;
  if (!apply_devmode(copy, dm)) return nullptr;
  r.job->paper = copy.paper;
  r.job->orientation = copy.orientation;
  r.job->dpi = copy.dpi;
  r.job->copies = copy.copies;
  compute_caps(*r.job, r.dc->caps.get());
  return hdc;
}

// Sizes include the terminating zero, so "PDF" needs 4. A null or short buffer fails but stores
// the needed size, letting the caller allocate and ask again.
BOOL WINAPI GetDefaultPrinterA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string n = plat::print_printer_name();
  if (!buffer || *size < n.size() + 1) {
    *size = (DWORD)n.size() + 1;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, n.c_str(), n.size() + 1);
  *size = (DWORD)n.size() + 1;
  return TRUE;
}
