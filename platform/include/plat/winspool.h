// Printing: device modes, printer DCs and print jobs. A printer DC draws on a PDF page
// (cairo), text stays text; a finished job is a PDF file in the user's documents folder
// (or the DOCINFO output path) and goes on to CUPS when `lp` and a default destination exist.
#pragma once
#include <string>

#include "wintypes.h"
#include "wingdi.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_COPIES 0x00000100
#define DM_PRINTQUALITY 0x00000400
#define DM_YRESOLUTION 0x00002000
#define DM_COLLATE 0x00008000
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

typedef struct _devicemodeA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;  // dpi when positive
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
} DEVMODEA, *PDEVMODEA, *LPDEVMODEA, DEVMODE, *LPDEVMODE;

typedef struct tagDEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

typedef BOOL(CALLBACK* ABORTPROC)(HDC, int);
typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file to print to; null: the documents folder (and CUPS)
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, *LPDOCINFOA, DOCINFO, *LPDOCINFO;

#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// CreateDC("WINSPOOL", device, null, devmode) or CreateDC(null, device, ...) with the
// name of the layer's printer gives a printer DC; CreateIC the same for queries.
HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
int WINAPI StartDocA(HDC hdc, const DOCINFOA* di);
int WINAPI StartDoc(HDC hdc, const DOCINFOA* di);
int WINAPI StartPage(HDC hdc);
int WINAPI EndPage(HDC hdc);
int WINAPI EndDoc(HDC hdc);
int WINAPI AbortDoc(HDC hdc);
int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc);
HDC WINAPI ResetDCA(HDC hdc, const DEVMODEA* dm);
BOOL WINAPI GetDefaultPrinterA(LPSTR buffer, LPDWORD size);

namespace plat {
// The layer's one printer: the CUPS default destination when `lp` is on the path and
// `lpstat -d` names one, else "PDF". GBK.
std::string print_printer_name();
// True when finished jobs go on to CUPS.
bool print_has_cups();
// The folder jobs without an output path are written to (Windows path), made when
// missing; empty when there is no such folder.
std::string print_output_folder();
// Host path of the last PDF this process finished (empty before the first).
std::string print_last_output();
// Sets the paper of a printer DC's next job (DMPAPER_*, DMORIENT_*, dpi; 0 keeps).
bool print_set_paper(HDC printer, int paper, int orientation, int dpi);
// A memory DC made to stand for a printer page: GetDeviceCaps answers the printer's caps
// and everything drawn in printer pixels lands scaled by (sx, sy) in the DC's bitmap,
// device (0, 0) at the printable area's corner of the paper.
// Null caps_from and 1.0 scales restore a plain memory DC.
bool gdi_set_device_scale(HDC memdc, HDC caps_from, double sx, double sy);
}  // namespace plat
