#include "ReportMgr.h"

#include <algorithm>

CReportBase* CReportMgr::GetReport(int type) {
  switch (type) {
    case CReportBase::TYPE_DAILY:
    case CReportBase::TYPE_MONTHLY: return &m_rptStatement;
    case CReportBase::TYPE_TAKEGOODS: return &m_rptTakeGoods;
    default: return nullptr;
  }
}

void CReportMgr::SetReportType(int type) {
  m_nType = type;
  if (CReportBase* r = GetReport()) r->m_nReportType = type;
}

void CReportMgr::SetPrintMode(int mode) {
  if (CReportBase* r = GetReport()) r->m_nPrintMode = mode;
}

void CReportMgr::SetPageCount(int n) {
  if (CReportBase* r = GetReport()) r->m_nPageCount = static_cast<short>(n);
}

void CReportMgr::SetScaleX(double factor) {
  if (CReportBase* r = GetReport()) r->m_dScaleX = factor;
}

void CReportMgr::SetScaleY(double factor) {
  if (CReportBase* r = GetReport()) r->m_dScaleY = factor;
}

void CReportMgr::SetTitle(const char* title) {
  if (CReportBase* r = GetReport()) r->m_strTitle = title ? title : "";
}

void CReportMgr::SetPageSize(int width, int height) {
  if (CReportBase* r = GetReport()) {
    r->m_nPageWidth = std::max(width, r->m_nMinPageWidth);
    r->m_nPageHeight = std::max(height, r->m_nMinPageHeight);
  }
}

void CReportMgr::SetReportData(const Rsp600701& rsp) {
  if (CReportBase* r = GetReport()) r->SetReportData(rsp);
}

void CReportMgr::SetBillData(const RspNode& rsp) {
  if (CReportBase* r = GetReport()) r->SetBillData(rsp);
}

bool CReportMgr::ExportExcel(std::string& error) {
  CReportBase* r = GetReport();
  return r && r->ExportExcel(error);
}

void CReportMgr::CalcPageLayout(CPrintInfo* info, int& height) {
  if (CReportBase* r = GetReport(); r && info) r->CalcPageLayout(info, height);
}

void CReportMgr::Draw(CDC* pDC, CPrintInfo* info) {
  CReportBase* r = GetReport();
  if (!r || !info || !pDC) return;
  CFont body;
  body.CreatePointFont(100, "宋体", pDC);
  CFont* old = pDC->SelectObject(&body);
  r->Draw(pDC, info);
  r->DrawPageFooter(pDC, info);
  pDC->SelectObject(old);
}

int CReportMgr::GetContentHeight() {
  return GetReport() == &m_rptStatement ? m_rptStatement.m_nContentHeight : 0;
}

int CReportMgr::GetFirstPartHeight() {
  CReportBase* r = GetReport();
  return r ? r->m_nFirstPartHeight : 0;
}

CPrintInfo* CReportMgr::GetPrintInfo() {
  CReportBase* r = GetReport();
  return r ? &r->m_printInfo : nullptr;
}
