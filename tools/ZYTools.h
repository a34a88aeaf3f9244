// ZYTools, the utility and communication library: everything it exports.
#pragma once

#include "ZYToolsDef.h"

#include "Base64.h"
#include "Buffer.h"
#include "CcJSON.h"
#include "CharsetConvert.h"
#include "Exception.h"
#include "MD5.h"
#include "StringUtil.h"
#include "TextHelper.h"
#include "URLCode.h"
#include "LockSection.h"
#include "ThreadEx.h"
#include "WorkThread.h"
#include "MThreadedJobQ.h"
#include "FilterRepeatWork.h"
#include "ClientBroadcastMgr.h"
#include "Proxy.h"
#include "Socket.h"
#include "CommBase.h"
#include "LongComm.h"
