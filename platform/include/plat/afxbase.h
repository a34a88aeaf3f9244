// MFC's base classes: CString, geometry, CObject and run-time classes, collections, time.
#pragma once
#include "wintypes.h"
#include "winerror.h"
#include "crt.h"
#include "afxstr.h"
#include "afxgeom.h"
#include "afxobj.h"
#include "afxcolls.h"
#include "afxtime.h"
#include "afxfile.h"
#include "oleauto.h"
