#!/usr/bin/env python3
"""The trading server: one form post per request (exch_code, head, json, verify_code), one JSON
reply. Written from the protocol description of the trading transport.

Usage: trade_server.py [--port N] [--tls --dir DIR] [--key KEY] [STEP ... [next STEP ...] ...]
  --port N   listen on N (default: a free port)
  --tls      speak HTTPS with a test CA made at start in DIR (DIR/ca.pem)
  --key KEY  the check key shared with the client (default: the demo key of peers/keys/)
  The steps of request n are those after the n-th "next"; requests past the last script use
  the last one. Without steps every request gets its fixture.
Steps:
  fixture         the per-code fixture (the default)
  body:TEXT       TEXT (UTF-8) as the JSON body
  code:CODE       the per-code fixture answered with rsp_code CODE ("ZY0000", "se0001", "SE", "ZY4013" ...)
  split:A,B,...   the fixture reply written in pieces ending at these byte offsets
  chunked:N       the fixture body in N chunks of chunked encoding, all in one write
  html            an HTML page with status 200
  garbage         bytes that are not HTTP
  empty           the body {}
  short           a Content-Length longer than the body, then close
  status500       HTTP 500 with a JSON body
  silence:MS      read the request, answer nothing for MS ms, then close
  close           close without a reply
  midbody         close in the middle of the body
  down:MS         close without a reply, stop listening for MS ms, then listen again ("UP <port>")
  set:CODE:M=V    from the start, member M of CODE's fixture (of its "data" when it has one) is V
                  (JSON when V parses as JSON, else the text), for every request; not a reply step
  slow:CODE=MS    every request of CODE is answered MS ms after it was recorded; not a reply step
  named:NAME      the fixture NAME whatever the code: a per-code key ("600701_monthly", "510301" ...)
                  or report/FILE, a report answer kept in trade/query/tests/fixtures/FILE.json
                  (600701_daily: two printer pages; 600701_daily_long: taller, with fund transfers;
                  600701_match300: 300 match rows; 600701_empty: no table; 600701_monthly;
                  510301_full: a 28-cell bill item; 510301_noitem)
  state:PATH      answers from the JSON file PATH, read again at every request (the test may change it
                  between requests); other codes get their fixture. Members:
                    "flow": {query_id: [row objects]}  600200/6002000 page by page (curr_page,
                            paginal_num of the request; each row's members in alm_view_field order)
                    "stuck": true       every page answers curr_page 1 of page_count 3
                    "fail_page": N      page N is refused (ZY9999)
                    "codes": {code: [rsp_code, ...]}  the answers of that code in turn (the last repeats)
                    "answers": {code: [fixture name, ...]}  named fixtures of that code in turn (the last
                            repeats), e.g. "U02703_change", "302101_nomsg", "GB13_fail"
                    "delays": {code: ms}  that code answered after ms milliseconds
                    "params": {para_id: value}  system parameters of 903001 beside the built-in ones
                            (null: unset)
A login whose user_pwd is not a 32-digit lower-case MD5 digest is refused with ZY1002.
A report-settings query (600501) for "RptAcctSettleCollectMonthTrader" answers the monthly report.
A position query (102000) whose oper_flag is not "1" is refused with ZY1001.
Prints READY <port>, then for each request one line "REC <json>" with path, exch_code, head,
json (as sent), verify_code, verified (bool) and head_ok (the seven head members in order,
terminal "0000", type "82").
"""
import argparse
import base64
import hashlib
import json
import os
import socket
import ssl
import threading
import time
import urllib.parse

from peerlib import make_certificates, say

HEAD_MEMBERS = ["h_bank_no", "h_branch_id", "h_session_id", "h_term_id", "h_term_type", "h_uid", "h_area_code"]
REPORT_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "trade", "query", "tests", "fixtures")
DEMO_KEY_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "keys", "trade_check_key.txt")


def ok(data):
    return {"rsp_code": "ZY0000", "rsp_msg": "处理成功", "data": data}


# The demo account (scripts/run.sh prints it): login id 0100000001 with the demo password
# "demo1234". Only a well-formed digest is checked, so that password (or any other) logs in.
LOGIN = ok({
    "uid": "U1001", "session_id": "S-7f3a9c", "user_id": "0100000001", "user_name": "demo",
    "member_id": "M01", "member_name": "演示会员", "branch_id": "B00101", "branch_name": "演示营业部",
    "cust_name": "张三", "cert_num": "110101199001011234", "m_sys_stat": "1", "b_sys_stat": 2,
    "sys_date": "20261217", "exch_date": "20261217", "exch_time": "093000", "last_exch_date": "20261216",
    "exist_login": "0", "first_login": "0", "need_change_pwd": "0", "last_lan_ip": "10.0.0.8",
    "last_login_date": "20261216", "last_login_time": "150102", "last_www_ip": "203.0.113.9",
    "no_affirm_rpt_num": 3, "version": "1.0", "check_code": "c1", "area_code": "bj",
    "fund_url": "https://127.0.0.1/fund",
    "alm_take_man_list": [["T1", "李四", "13800000000"], [], ["T2", "王五", "13900000000"]],
    "alm_code_table_list": [["b_market_id", "00", "现货"], ["b_market_id", "01", "延期"]],
    "alm_prod_code_list": [["Au(T+D)", "黄金延期"]],
    "alm_variety_list": [["Au9999", "黄金", "1", "1", "kg", "1000", 0.01, "0"]],
    "alm_noread_bulletin_list": [["N1", "系统公告"]],
    "alm_cust_type_id": [["1"]], "alm_fare_type_list": [["F1", 0.5]], "alm_menu_info": [["m1"]],
    "alm_query_list": [["q1"]], "alm_report_list": [["r1"]], "alm_role_list": [["role"]],
})

PAGE_ROWS = [["20261217", "Au(T+D)", "b", 420.5, "2"], ["20261217", "Ag(T+D)", "s", 5600, "1"]]
FIXTURES = {
    "U80101": LOGIN,
    "U02301": ok({}),
    "U02401": ok({}),
    "202201": ok({}),
    "201202": ok({"cust_name": "张三", "acct_no": "0100000001", "mobile_phone": "13812345678",
                  "email": "demo@example.com", "area_code": "bj", "addr": "北京"}),
    "220100": ok({"affirm_date": "20261216"}),
    # orders
    "400101": ok({"local_order_no": "10000001"}),
    "406101": ok({"ignored": 1}),
    "407101": ok({"acct_no": "0100000001", "cust_abbr": "张三", "prod_code": "Au(T+D)", "remain_long": 3,
                  "remain_short": "0", "cov_exch_fare": 12.5, "cov_surplus": -300, "can_use_bal": "10000.00"}),
    # reference data: the tables the reference-data managers read (numbers and strings mixed)
    "100101": ok({"query_value": [
        {"code_type": "b_market_id", "code_id": "00", "code_desc": "现货"},
        {"code_type": "b_market_id", "code_id": "02", "code_desc": "延期"},
        {"code_type": "b_buyorsell", "code_id": "b", "code_desc": "买"},
        {"code_type": "b_buyorsell", "code_id": "s", "code_desc": "卖"},
        {"code_type": "exch_code", "code_id": "4011", "code_desc": "现货买入"},
        {"code_type": "exch_code", "code_id": "4012", "code_desc": "现货卖出"},
        {"code_type": "exch_code", "code_id": "4041", "code_desc": "延期开多"},
        {"code_type": "exch_code", "code_id": "4042", "code_desc": "延期开空"},
        {"code_type": "b_longorshort", "code_id": "l", "code_desc": "多"},
        {"code_type": "b_longorshort", "code_id": "s", "code_desc": "空"},
        {"code_type": "fee_code", "code_id": "01", "code_desc": "交易手续费"},
        {"code_type": "fee_code", "code_id": "02", "code_desc": "延期补偿费"},
        {"code_type": "fee_code", "code_id": "06", "code_desc": "仓储费"},
        {"code_type": "sub_fee_code", "code_id": "0101", "code_desc": "交易手续费"},
        {"code_type": "sub_fee_code", "code_id": "0102", "code_desc": "平今手续费"},
        {"code_type": "sub_fee_code", "code_id": "0201", "code_desc": "延期补偿费(收)"},
        {"code_type": "sub_fee_code", "code_id": "0601", "code_desc": "仓储费"},
        {"code_type": "paginal_num", "code_id": "50", "code_desc": "每页 50 条记录"},
        {"code_type": "paginal_num", "code_id": "20", "code_desc": "每页 20 条记录"},
        {"code_type": "access_way", "code_id": "1", "code_desc": "入金"},
        {"code_type": "access_way", "code_id": "2", "code_desc": "出金"},
        {"code_type": "check_stat", "code_id": "1", "code_desc": "已复核"},
        {"code_type": "yes_no", "code_id": "0", "code_desc": "否"},
        {"code_type": "yes_no", "code_id": "1", "code_desc": "是"}]}),
    "100201": ok({"query_value": [
        {"prod_code": "Au(T+D)", "prod_name": "黄金延期", "variety_type": "1", "variety_id": "Au9999", "tick": 0.01,
         "upper_limit_value": "450.00", "lower_limit_value": 380, "active_flag": "1", "exch_unit": "kg",
         "measure_unit": 1000, "market_id": "02"},
        {"prod_code": "Ag(T+D)", "prod_name": "白银延期", "variety_type": "3", "variety_id": "Ag99.9", "tick": 1,
         "upper_limit_value": "6000", "lower_limit_value": "5000", "active_flag": "1", "exch_unit": "kg",
         "measure_unit": "1000", "market_id": "02"},
        {"prod_code": "Au99.99", "prod_name": "黄金现货", "variety_type": "1", "variety_id": "Au9999", "tick": 0.01,
         "upper_limit_value": "450", "lower_limit_value": "380", "active_flag": "1", "exch_unit": "g",
         "measure_unit": 1, "market_id": "00"},
        {"prod_code": "Au(T+N1)", "prod_name": "黄金远期", "variety_type": "1", "variety_id": "Au9999",
         "tick": 0.01, "active_flag": "1", "measure_unit": 1000, "market_id": "01"}]}),
    "100401": ok({"query_value": [
        {"variety_id": "Au9999", "name": "黄金9999", "abbr": "Au", "variety_type": "1", "min_pickup": 1000,
         "pickup_base": "1000", "weight_unit": "g", "destroy_flag": "0"},
        {"variety_id": "Ag99.9", "name": "白银99.9", "abbr": "Ag", "variety_type": "3", "min_pickup": 15000,
         "pickup_base": 1000, "weight_unit": "g", "destroy_flag": "0"},
        {"variety_id": "Old", "name": "旧品种", "abbr": "O", "variety_type": "1", "destroy_flag": "1"}]}),
    "100501": ok({"query_value": [
        {"prod_code": "Au(T+D)", "seq_no": "1", "variety_id": "Au9999"},
        {"prod_code": "Au(T+D)", "seq_no": 2, "variety_id": "Au9995"}]}),
    "100601": ok({"htm_stor_info": [
        {"stor_id": "S01", "stor_name": "上海库", "addr": "上海", "tel": "021", "fax": "", "link_man": "王",
         "zip_code": "200000", "use_variety_type": "1", "is_take": "1", "city_code": "SH01"},
        {"stor_id": "S02", "stor_name": "北京库", "addr": "北京", "tel": "010", "fax": "", "link_man": "李",
         "zip_code": "100000", "use_variety_type": "1", "is_take": "1", "city_code": "BJ"}]}),
    "100701": ok({"htm_code_list": [
        {"city_code": "SH", "city_name": "上海", "all_stor_id": "S01", "stor_id_default": "S01"},
        {"city_code": "BJ", "city_name": "北京", "all_stor_id": "S02", "stor_id_default": "S02"},
        {"city_code": "GZ", "city_name": "广州", "all_stor_id": "", "stor_id_default": ""}]}),
    "204101": ok({"htm_fare_info": [
        {"fare_model_type": "2", "prod_code": "Au(T+D)", "fare_type": "103", "fare_mode": "1", "fare_value": "0.0005"},
        {"fare_model_type": "1", "prod_code": "Au(T+D)", "fare_type": "103", "fare_mode": "1", "fare_value": "0.0001"},
        {"fare_model_type": "2", "prod_code": "Au(T+D)", "fare_type": "105", "fare_mode": "1", "fare_value": 0.1},
        {"fare_model_type": "2", "prod_code": "Au99.99", "fare_type": "101", "fare_mode": "1", "fare_value": 0.0005}],
                  "htm_largeside_inst_group": [{"prod_code": "Au(T+D)", "group_id": "G1"},
                                               {"prod_code": "Ag(T+D)", "group_id": "G1"}]}),
    "903001": ok({"htm_para_info": [{"para_id": "DeferDeliveryTestPriceUpRate", "para_value": "0.07"}]}),
    # 803101 answers the bulletins of BULLETINS published within the request's dates
    # delivery and reports
    "510101": ok({"htm_take_sheet_detail": [{"local_sheet_no": "L1", "sheet_no": "S1", "app_amount": 1000,
                                             "stat": "1", "take_man": "李四"}]}),
    # the take-sheet query: every position of the list, an accepted and a refused sheet
    "510101_rows": ok({"htm_take_sheet_detail": [
        {"local_sheet_no": "L0001", "sheet_no": "S0001", "variety_id": "Au9999", "app_amount": "1000",
         "city_code": "021", "stor_id": "W01", "stat": "1", "app_date": "20261216", "app_end_date": "20261230",
         "take_margin": 12345.6, "cancel_date": "", "cancel_time": "", "draw_type": "1", "self_draw": "1",
         "trade_draw": "0", "take_man": "李四", "cert_type_id": "1", "cert_num": "310101199001011234",
         "rsp_msg": "处理成功"},
        {"local_sheet_no": "L0002", "sheet_no": "S0002", "variety_id": "PGC30g", "app_amount": "30",
         "city_code": "021", "stor_id": "W01", "stat": "1", "app_date": "20261216", "app_end_date": "20261230",
         "take_margin": 0, "cancel_date": "20261217", "cancel_time": "093005", "draw_type": "1",
         "self_draw": "1", "trade_draw": "0", "take_man": "王五", "cert_type_id": "1", "cert_num": "X1",
         "rsp_msg": ""},
        {"local_sheet_no": "L0003", "sheet_no": "", "variety_id": "Ag99.9", "app_amount": "2000",
         "city_code": "021", "stor_id": "W01", "stat": "2", "app_date": "20261216", "app_end_date": "20261230",
         "take_margin": 0, "cancel_date": "", "cancel_time": "", "draw_type": "1", "self_draw": "1",
         "trade_draw": "0", "take_man": "李四", "cert_type_id": "1", "cert_num": "X2", "rsp_msg": "已拒绝"}]}),
    # take dates around the exchange date 20261217: before, inside the five days and after
    "504101_window": ok({"year": 2026, "branch_id": "B00101",
                         "query_value": ["20261215", "20261218", "20261220", "20261222", "20261223", "20261230"]}),
    "504101_one": ok({"year": 2026, "branch_id": "B00101", "query_value": ["20261216", "20261220", "20261231"]}),
    "504101": ok({"year": 2026, "branch_id": "B00101", "query_value": ["20261218", 20261219, None]}),
    "510301": ok({"query_value": [["S1", "Au9999", 1000], [], ["S1", "上海库"]]}),
    "600501": ok({"report_id": "RptAcctSettleCollectTrader", "report_name": "日结单", "cell_num": 12,
                  "cell_inv_width": "30", "cell_inv_height": 20.5, "s_rdlc_ver": "3",
                  "alm_data_source": ["Title", "AcctSettleFund", 7], "alm_options": [["opt", 1], []]}),
    "409101": ok({"htm_result": [{"exch_date": "20261216", "prod_code": "Au(T+D)", "pay_direction": "1"},
                                 {"exch_date": "20261215", "prod_code": "Au(T+D)", "pay_direction": "2"},
                                 {"exch_date": "20261214", "prod_code": "Au(T+D)", "pay_direction": "9"}]}),
    # account queries
    "102000": ok({"user_id": "0100000001", "curr_bal": 2.5, "curr_can_use": "2.500", "float_surplus": True,
                  "exch_fare": None, "posi_margin": {"x": 1},
                  "query_value_defer": [{"prod_code": "Au(T+D)", "long_amt": 3, "short_amt": "1", "extra": "x",
                                         "can_use_long": 2, "can_use_short": "1", "day_open_long": 1,
                                         "long_open_price": "398", "short_open_price": 405,
                                         "long_posi_price": "400", "short_posi_price": "410",
                                         "long_margin": 1000, "short_margin": "300"},
                                        "not an object"],
                  "query_value_ls_margin": [{"long_short": "1", "ls_group_id": "G1", "sum_b_margin": 100,
                                             "sum_m_margin": "200"},
                                            {"long_short": "2", "ls_group_id": "G1", "sum_b_margin": 50,
                                             "sum_m_margin": 25}]}),
    "102001": ok({"user_id": "0100000001", "curr_bal": 2.5, "curr_can_use": "2.500", "in_bal": True,
                  "out_bal": None, "real_buy": {"o": 1}, "exch_fare": 0, "curr_can_get": "1.25",
                  "exch_froz_bal": 0.5, "posi_margin": "1300", "float_surplus": "-7.5"}),
    "102002": ok({"query_value": [{"variety_id": "Au9999", "curr_amt": 1000, "curr_can_use": "900",
                                   "storage_price": 400.125, "s_offset_froz": "9"}]}),
    "309901": ok({"risk_degree": 0.25, "risk_degree2": "0.30", "risk_grade": "1", "risk_days": 2,
                  "surplus_prod": [["Au(T+D)", 120.5], [], ["Ag(T+D)", -30]]}),
    # forced-close orders: two short rows, then full rows of 28 values (prod_code at 4, curr_bal at 20)
    "306901": ok({"query_value": [
        ["F1", "Au(T+D)", "20261216"], ["F2", "Ag(T+D)", 5],
        ["FC20261216001", "0100000001", "20261216", "张三", "Au(T+D)", "1", "418.50", "3", "A1216000123", "c",
         "s", "418.46", "3", "0", "0", "14:55:01", "", "M01", "B00101", "QP20261216", "-12580.35", "-8650.00",
         "1.12", "0", "0", "0", "112000.00", "418.20"],
        ["FC20261216002", "0100000001", "20261216", "张三", "Ag(T+D)", "1", 5612, 20, "A1216000187", "d",
         "b", 0, 0, "0", "0", "14:56:30", "14:58:02", "M01", "B00101", "QP20261216", "-12580.35", "-1320.00",
         "1.08", "0", "0", "0", "16840.00", "5609.00"]]}),
    # bank transactions
    "302401": ok({"bank_no": "0001"}),
    "302101": ok({"serial_no": "X1", "anything": [1, 2]}),
    "302102": ok({"query_value": [["T1", "20261216", "", "", "6222000000001234", "张三", "1", 1000, "1", "", "",
                                   "1", "0", "备注"]]}),
    "U02703": ok({"change_type": "2", "should_change_card": 0}),
    "GB15": ok({"alm_result": [{"bank_no": "1", "account_no": "6222000000001234", "bind_card_flag": "1"},
                               {"bank_no": "3", "account_no": "6222000000005678", "bind_card_flag": "0",
                                "remark": "备用卡"}]}),
    "GB14": ok({"balance": 12}),
    "GB11": ok({"serial_no": "GB11-0001"}),
    "GB13": ok({"status": "00"}),
    "GB12": ok({"url": "https://127.0.0.1/bank/withdraw"}),
    "GB2102": ok({"url": "https://127.0.0.1/bank/transfer"}),
    # named variants, answered through the state file's "answers"
    "102001_market": ok({"user_id": "1100000002", "curr_bal": "268500.75", "curr_can_use": "150320.40",
                         "curr_can_get": "120000.00", "in_bal": "50000", "out_bal": "0", "exch_froz_bal": "0",
                         "posi_margin": "118180.35", "float_surplus": "0"}),
    # the demo account with deferred (Au(T+D)) and forward (Au(T+N1)) positions of both sides
    "102000_both": ok({"user_id": "0100000001", "curr_bal": "268500.75", "curr_can_use": "150320.40",
                       "query_value_defer": [
                           {"prod_code": "Au(T+D)", "long_amt": 3, "short_amt": 2, "can_use_long": 3,
                            "can_use_short": 2, "day_open_long": 1, "day_open_short": 0,
                            "long_open_price": "418.20", "short_open_price": "425.10",
                            "long_posi_price": "418.50", "short_posi_price": "425.00",
                            "long_margin": "125550.00", "short_margin": "85000.00"},
                           {"prod_code": "Au(T+N1)", "long_amt": 2, "short_amt": 1, "can_use_long": 2,
                            "can_use_short": 1, "day_open_long": 0, "day_open_short": 1,
                            "long_open_price": "419.00", "short_open_price": "423.00",
                            "long_posi_price": "419.00", "short_posi_price": "423.00",
                            "long_margin": "83800.00", "short_margin": "42300.00"}],
                       "query_value_ls_margin": []}),
    # a bank e-account ("spd") customer: its funds carry the floating profit and loss
    "102001_spd": ok({"user_id": "0100000001", "curr_bal": "50000.00", "curr_can_use": "42000.00",
                      "curr_can_get": "40000.00", "exch_froz_bal": "1000.00", "posi_margin": "7000.00",
                      "float_surplus": "-350.25"}),
    "302102_short": ok({"query_value": [["T2", "20261216", "", "", "6222000000001234", "张三", "2", "250.5"]]}),
    "302102_empty": ok({"query_value": []}),
    "302101_nomsg": {"rsp_code": "ZY0000", "rsp_msg": "", "data": {"serial_no": "X2"}},
    "U02703_change": ok({"change_type": "1", "should_change_card": "1"}),
    "GB12_nourl": ok({"url": ""}),
    "GB13_fail": ok({"status": "01"}),
    "GB14_fail": {"rsp_code": "ZY5001", "rsp_msg": "银行系统繁忙"},
    "GB15_fail": {"rsp_code": "ZY5002", "rsp_msg": "未绑定银行卡"},
    "201202_second": ok({"cust_name": "张三", "acct_no": "0100000009", "mobile_phone": "13998765432",
                         "email": "demo@example.com", "area_code": "bj", "addr": "北京"}),
    # the page query: page values in data and the rows in alm_result
    "600200": ok({"paginal_num": "20", "curr_page": "1", "page_count": "3", "alm_result": PAGE_ROWS}),
    # the same query of a bank e-account customer: page values at the top, rows in data.query_value
    "6002000": {"rsp_code": "ZY0000", "rsp_msg": "处理成功", "paginal_num": 20, "curr_page": 1,
                "page_count": 3, "data": {"query_value": PAGE_ROWS}},
    # statements: "daily" carries Title, "monthly" TitleMonth
    "600701_daily": ok({"Title": [{"title": "日结单", "exch_date": "20261216"}],
                        "AcctSettleFund": [{"curr_bal": 1000.5}], "AcctSettleMatchFlow": [{"match_no": "M1"}],
                        "AcctSettleFundMonth": [{"ignored": "1"}]}),
    "600701_monthly": ok({"TitleMonth": [{"title": "月结单", "month": "202611"}],
                          "AcctSettleFundMonth": [{"curr_bal": 2000}], "AcctSettleForward": [{"ignored": "1"}]}),
}


# system parameters of 903001 by para_id (the bank-card password rules of bank 0001)
SYSTEM_PARAMS = {"BankCardPwdIsUseByInBal0001": "1"}


def system_param(body, extra):
    """903001 for one para_id: its row, or no row when the parameter is unset."""
    pid = body.get("para_id", "") if isinstance(body, dict) else ""
    params = dict(SYSTEM_PARAMS)
    params.update(extra or {})
    if pid in params and params[pid] is not None:
        return ok({"htm_para_info": [{"para_id": pid, "para_value": params[pid]}]})
    if pid.startswith("BankCardPwdIsUse") or pid in params:
        return ok({"htm_para_info": []})
    return None


OVERRIDES = {}  # code -> {member: value}, from the set: steps
SLOW = {}  # code -> ms, from the slow: steps


def fixture(code, body):
    answer = base_fixture(code, body)
    extra = OVERRIDES.get(code)
    if not extra:
        return answer
    answer = json.loads(json.dumps(answer))
    target = answer["data"] if isinstance(answer.get("data"), dict) else answer
    target.update(extra)
    return answer


def base_fixture(code, body):
    if code == "903001":
        answer = system_param(body, None)
        if answer:
            return answer
    if code == "U80101":
        # the client sends the 32-digit lower-case MD5 of the password, never the password
        pwd = body.get("user_pwd", "") if isinstance(body, dict) else ""
        if len(pwd) != 32 or any(ch not in "0123456789abcdef" for ch in pwd):
            return {"rsp_code": "ZY1002", "rsp_msg": "密码摘要错误"}
    if code == "102000" and (not isinstance(body, dict) or body.get("oper_flag") != "1"):
        return {"rsp_code": "ZY1001", "rsp_msg": "操作标志错误"}
    if code == "803101":
        return bulletin_answer(body)
    if code == "600501" and isinstance(body, dict) and body.get("report_id") == "RptAcctSettleCollectMonthTrader":
        return ok({"report_id": "RptAcctSettleCollectMonthTrader", "report_name": "月结单", "cell_num": 12,
                   "cell_inv_width": "30", "cell_inv_height": 20, "s_rdlc_ver": "3",
                   "alm_data_source": ["TitleMonth", "AcctSettleFundMonth"], "alm_options": []})
    if code == "600701":
        # a statement date of six digits (a month) asks for the monthly statement
        monthly = isinstance(body, dict) and len(str(body.get("exch_date", ""))) == 6
        return FIXTURES["600701_monthly" if monthly else "600701_daily"]
    return FIXTURES.get(code, ok({}))


def named_fixture(name):
    """A per-code fixture by its key, or report/FILE from the report tests' fixture files."""
    if name.startswith("report/"):
        with open(os.path.join(REPORT_FIXTURES, name[len("report/"):] + ".json"), encoding="utf-8") as f:
            return json.load(f)
    return FIXTURES[name]
def bulletin_content(text):
    """URL-encoded UTF-8 as the server sends bulletins: "+" for spaces, %0A for line feeds, and a
    "%" of the text itself left bare."""
    return "%".join(urllib.parse.quote_plus(part) for part in text.split("%"))


BULLETINS = [
    ("B20261201", "关于2026年元旦休市安排的通知", "各会员单位：\n根据国务院办公厅通知，2027年1月1日休市，1月4日起照常交易。\n特此通知。",
     "2026-12-01 16:30:00"),
    ("B20261210", "关于调整Au(T+D)保证金比例的通知",
     "各会员单位：\n自2026年12月11日收盘清算时起，Au(T+D) 合约保证金比例调整为12%，涨跌停板幅度调整为11%。\n"
     "请各会员单位做好风险控制工作。\n特此通知。", "2026-12-10 15:45:00"),
    ("B20261216", "会员服务系统升级公告",
     "各会员单位：\n本所将于2026年12月19日 08:00-18:00 进行系统升级，期间暂停出入金业务。\n"
     "升级内容：\n1. 行情服务扩容；\n2. 报表查询优化；\n3. 客户端版本更新。\n如有疑问，请致电会员服务部。",
     "2026-12-16 09:30:00"),
]


def bulletin_answer(body):
    """The bulletins published within start_date..end_date (both YYYYMMDD, either may be empty)."""
    body = body if isinstance(body, dict) else {}
    start, end = str(body.get("start_date", "")), str(body.get("end_date", ""))
    rows = []
    for seq, title, content, when in BULLETINS:
        day = when[:10].replace("-", "")
        if (start and day < start) or (end and day > end):
            continue
        rows.append({"bulletin_id": seq, "title": title, "content": bulletin_content(content), "p_date": when})
    return ok({"query_value": rows})


def page_answer(code, body, state):
    """One page of a flow query from the state file."""
    body = body if isinstance(body, dict) else {}
    rows = state.get("flow", {}).get(body.get("query_id", ""), [])
    fields = body.get("alm_view_field", [])
    size = max(1, int(body.get("paginal_num", 20) or 20))
    page = max(1, int(body.get("curr_page", 1) or 1))
    count = max(1, (len(rows) + size - 1) // size)
    if state.get("stuck"):
        page, count = 1, 3
    part = [[str(r.get(f, "")) for f in fields] for r in rows[(page - 1) * size:page * size]]
    if page == state.get("fail_page"):
        return {"rsp_code": "ZY9999", "rsp_msg": "查询失败"}
    if code == "6002000":
        return {"rsp_code": "ZY0000", "rsp_msg": "处理成功", "paginal_num": size, "curr_page": page,
                "page_count": count, "data": {"query_value": part}}
    return ok({"paginal_num": str(size), "curr_page": str(page), "page_count": str(count), "alm_result": part})


def check_code(key, exch_code, head, body):
    plain = "exch_code=%s&head=%s&json=%s&check_code=%s" % (exch_code, head, body, key)
    return base64.b64encode(hashlib.md5(plain.encode("utf-8")).digest()).decode("ascii")


def head_ok(head):
    try:
        h = json.loads(head, object_pairs_hook=list)
    except ValueError:
        return False
    names = [k for k, _ in h]
    values = dict(h)
    return (names == HEAD_MEMBERS and all(isinstance(v, str) for v in values.values())
            and values["h_term_id"] == "0000" and values["h_term_type"] == "82")


def parse_form(text):
    fields = {}
    for part in text.split("&"):
        name, _, value = part.partition("=")
        fields[name] = urllib.parse.unquote_to_bytes(value).decode("utf-8", "replace")
    return fields


def read_request(c):
    data = b""
    while b"\r\n\r\n" not in data:
        b = c.recv(65536)
        if not b:
            return None
        data += b
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    length = 0
    for line in lines[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length = int(value.strip() or "0")
    while len(rest) < length:
        b = c.recv(65536)
        if not b:
            break
        rest += b
    parts = lines[0].split(" ")
    return parts[1] if len(parts) > 1 else "", rest[:length].decode("latin-1")


def http_reply(body, status="200 OK", ctype="application/json; charset=utf-8"):
    return (("HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
             % (status, ctype, len(body))).encode("latin-1") + body)


class TradeServer:
    def __init__(self, opts, scripts):
        self.opts = opts
        self.scripts = scripts or [["fixture"]]
        self.count = 0
        self.code_counts = {}
        self.lock = threading.Lock()
        self.ctx = None
        if opts.tls:
            cert, key = make_certificates(opts.dir, "")
            self.ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.ctx.load_cert_chain(cert, key)
        self.port = opts.port
        self.srv = self.listen()

    def listen(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", self.port))
        s.listen(16)
        self.port = s.getsockname()[1]
        return s

    def serve(self):
        say("READY %d" % self.port)
        while True:
            try:
                c, _ = self.srv.accept()
            except OSError:
                time.sleep(0.01)
                continue
            if self.ctx:
                try:
                    c = self.ctx.wrap_socket(c, server_side=True)
                except (ssl.SSLError, OSError):
                    c.close()
                    continue
            down = self.handle(c)
            if down:
                self.srv.close()
                time.sleep(down / 1000.0)
                self.srv = self.listen()
                say("UP %d" % self.port)

    def record(self, path, form):
        exch_code, head, body = form.get("exch_code", ""), form.get("head", ""), form.get("json", "")
        verify = form.get("verify_code", "")
        verified = verify == check_code(self.opts.key, exch_code, head, body)
        say("REC " + json.dumps({"path": path, "exch_code": exch_code, "head": head, "json": body,
                                 "verify_code": verify, "verified": verified, "head_ok": head_ok(head)}))
        return exch_code, body, verified

    def handle(self, c):
        try:
            req = read_request(c)
            if req is None:
                c.close()
                return 0
            path, text = req
            exch_code, body, verified = self.record(path, parse_form(text))
            if exch_code in SLOW:
                time.sleep(SLOW[exch_code] / 1000.0)
            with self.lock:
                steps = self.scripts[min(self.count, len(self.scripts) - 1)]
                self.count += 1
            if not verified:
                c.sendall(http_reply(json.dumps({"rsp_code": "VC0001", "rsp_msg": "校验码错误"},
                                                ensure_ascii=False).encode("utf-8")))
                return 0
            try:
                parsed = json.loads(body)
            except ValueError:
                parsed = None
            return self.run(c, steps, exch_code, parsed)
        except OSError:
            return 0
        finally:
            try:
                c.close()
            except OSError:
                pass

    def run(self, c, steps, code, body):
        reply = json.dumps(fixture(code, body), ensure_ascii=False).encode("utf-8")
        for st in steps:
            name, _, arg = st.partition(":")
            if name == "fixture":
                c.sendall(http_reply(reply))
            elif name == "code":
                answer = dict(fixture(code, body))
                answer["rsp_code"] = arg
                answer["rsp_msg"] = "处理成功" if arg == "ZY0000" else "应答 " + arg
                c.sendall(http_reply(json.dumps(answer, ensure_ascii=False).encode("utf-8")))
            elif name == "body":
                c.sendall(http_reply(arg.encode("utf-8")))
            elif name == "named":
                c.sendall(http_reply(json.dumps(named_fixture(arg), ensure_ascii=False).encode("utf-8")))
            elif name == "split":
                data, at = http_reply(reply), 0
                for end in [int(x) for x in arg.split(",")] + [None]:
                    piece = data[at:end] if end is not None else data[at:]
                    if piece:
                        c.sendall(piece)
                        time.sleep(0.05)
                    at = end if end is not None else len(data)
            elif name == "chunked":
                n = max(1, int(arg or "3"))
                size = (len(reply) + n - 1) // n
                chunks = b"".join(b"%x\r\n%s\r\n" % (len(reply[i:i + size]), reply[i:i + size])
                                  for i in range(0, len(reply), size))
                c.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                          b"Connection: close\r\n\r\n" + chunks + b"0\r\n\r\n")
            elif name == "html":
                c.sendall(http_reply(b"<html><body><h1>502 Bad Gateway</h1></body></html>", ctype="text/html"))
            elif name == "garbage":
                c.sendall(bytes(range(1, 200)) + b"\r\n\r\n")
            elif name == "empty":
                c.sendall(http_reply(b"{}"))
            elif name == "short":
                c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n" + reply[:20])
            elif name == "status500":
                c.sendall(http_reply(b'{"rsp_code":"SYS500","rsp_msg":"internal"}', "500 Internal Server Error"))
            elif name == "silence":
                time.sleep(int(arg) / 1000.0)
            elif name == "close":
                pass
            elif name == "midbody":
                data = http_reply(reply)
                c.sendall(data[:len(data) - len(reply) // 2])
            elif name == "down":
                return int(arg)
            elif name == "state":
                with open(arg, encoding="utf-8") as f:
                    state = json.load(f)
                delay = state.get("delays", {}).get(code)
                if delay:
                    time.sleep(delay / 1000.0)
                if code in ("600200", "6002000") and "flow" in state:
                    answer = page_answer(code, body, state)
                else:
                    answer = dict(fixture(code, body))
                    if code == "903001" and "params" in state:
                        answer = system_param(body, state["params"]) or answer
                    named = state.get("answers", {}).get(code)
                    if named:
                        with self.lock:
                            n = self.code_counts.get("answers " + code, 0)
                            self.code_counts["answers " + code] = n + 1
                        answer = dict(FIXTURES[named[min(n, len(named) - 1)]])
                    codes = state.get("codes", {}).get(code)
                    if codes:
                        with self.lock:
                            n = self.code_counts.get(code, 0)
                            self.code_counts[code] = n + 1
                        answer["rsp_code"] = codes[min(n, len(codes) - 1)]
                        answer["rsp_msg"] = "处理成功" if answer["rsp_code"] == "ZY0000" else "应答 " + answer["rsp_code"]
                c.sendall(http_reply(json.dumps(answer, ensure_ascii=False).encode("utf-8")))
        return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--tls", action="store_true")
    ap.add_argument("--dir", default="")
    ap.add_argument("--key", default=None)
    ap.add_argument("steps", nargs="*")
    opts = ap.parse_args()
    if opts.key is None:
        with open(DEMO_KEY_FILE, encoding="ascii") as f:
            opts.key = f.read().strip()
    scripts, cur = [], []
    for st in opts.steps:
        if st.startswith("set:"):
            code, _, assign = st[4:].partition(":")
            member, _, value = assign.partition("=")
            try:
                parsed = json.loads(value)
            except ValueError:
                parsed = value
            OVERRIDES.setdefault(code, {})[member] = parsed
            continue
        if st.startswith("slow:"):
            code, _, value = st[5:].partition("=")
            SLOW[code] = int(value)
            continue
        if st == "next":
            scripts.append(cur)
            cur = []
        else:
            cur.append(st)
    if cur or scripts:
        scripts.append(cur)
    TradeServer(opts, scripts).serve()


if __name__ == "__main__":
    main()
