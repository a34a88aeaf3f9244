// The module's global objects, all in this one unit so that they are built in this order when
// the library loads and destroyed in the reverse order at unload (the headers declare them).
// None starts a thread in its constructor: the job queue and the workers start later, from the
// module's start-up and the trade main window. The application object, the last of them, lives
// in the shared module's own unit, linked after this one.
#include "BroadcastComm.h"
#include "BroadcastHandler.h"
#include "CacheReq.h"
#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "FareMgr.h"
#include "HttpComm.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "OrderHandler.h"
#include "OrderQuery.h"
#include "OtherCfgMgr.h"
#include "PreOrderMgr.h"
#include "QuotationMgr.h"
#include "SelInstMgr.h"
#include "SettingMgr.h"
#include "ShortCutMgr.h"
#include "SimulateMgr.h"
#include "StopPLMgr.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "TradeJob.h"
#include "TradeThread.h"
#include "VarietyMgr.h"

CTradeJobQueue gThreadedJobQ;
CAlarmMgr gAlarmMgr;
CBroadcastHandler gBroadcastHandler;
CBroadcastReciver gBroadcastReciver;
CCodeTableMgr gCodeTableMgr;
ZYNS::CFilterRepeatWork gWorkCache;
CConnectStateMgr gConnectStateMgr;
CSGECustomInfo gCustomInfo;
CDelayReqHandler gDelayReqHandler;
CTradeContext gTradeContext;
CShortCutMgr gShortCutMgr;
CInstMgr gInstMgr;
CSelInstMgr gSelInstMgr;
CLanguageMgr gLanguageMgr;
COrderHandler gOrderHandler;
COrderHandlerSim gOrderHandlerSim;
CPreOrderMgr gPreOrderMgr;
CQuotationMgr gQuotationMgr;
CSettingMgr gSettingMgr;
CSGEFareMgr gFareMgr;
CSimBrcProvider gSimBrcProvider;
CSimulateMgr gSimulateMgr;
CStopPLMgr gStopPLMgr;
CSubVarietyMgr gSubVarietyMgr;
CVarietyMgr gVarietyMgr;
CSystemParamMgr gSystemParamMgr;
CTipsHandler gTipsHandler;
CTradeHandler gTradeHandler;
CWorkThreadHandler gWorkThreadHandler;
CTradeRouteMap gTradeRouteMap;
CHttpCommBase gHttpComm;
CBroadcastComm gBroadcastComm;
COtherCfgMgr gOtherCfgMgr;
COrderQuery gOrderQuery;
