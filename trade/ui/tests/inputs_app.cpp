// The application object of the test program: messages go through its loop, so the controls'
// PreTranslateMessage sees them as in the running program.
#include <plat/afxwin.h>

CWinApp g_inputsApp;
