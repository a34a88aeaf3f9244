"""The template queries of the default setting folder: QueryFrame.ini (section info, key
query_list_table) and, for each definition, its list column file List/<name>.ini as the list
control writes it from the definition (section Info, default widths 100 / 120, every column
shown in order). Run from the repository: python3 bundle/tools/queries.py"""
import os

from make_theme import column_ini

HERE = os.path.dirname(os.path.abspath(__file__))
SETTING = os.path.join(os.path.dirname(HERE), 'Setting')

L0, L1, L2, L3 = (b.decode('gb18030') for b in (b'\xa1\xc4', b'\xa3\xfc', b'\xa1\xa6', b'\xa1\xa7'))


def pairs(*conds):
    """(caption, control type, field) per condition: the label entry, then the input entry."""
    out = []
    for caption, kind, field in conds:
        out.append((field, caption, 'mode_ctrl_static'))
        out.append((field, '', kind))
    return out


DATES = [('开始日期', 'mode_ctrl_datetime', 'start_date'), ('结束日期', 'mode_ctrl_datetime', 'end_date')]
PRODUCT = [('交易类型', 'mode_ctrl_combox', 'exch_code'), ('合约代码', 'mode_ctrl_combox_prod_code', 'prod_code')]
TD_PRODUCT = [('合约代码', 'mode_ctrl_combox_td_prod_code', 'prod_code')]

# name, title, conditions, columns (id, title, align 0 left / 1 right / 2 centre, format)
QUERIES = [
    ('AcctEntrFlow', '当日委托查询', pairs(*PRODUCT, ('委托编号', 'mode_ctrl_edit', 'order_no')),
     [('num', '序号', 1, ''), ('order_no', '委托编号', 0, ''), ('prod_code', '合约代码', 0, ''),
      ('exch_code', '交易类型', 0, 'FmtCode:exch_code'), ('entr_price', '委托价格', 1, 'FmtPrice'),
      ('entr_amount', '委托数量', 1, 'FmtNumber'), ('match_amount', '成交数量', 1, 'FmtNumber'),
      ('entr_stat', '委托状态', 0, 'FmtCode:entr_stat'), ('e_exch_time', '委托时间', 0, 'FmtTime')]),
    ('AcctMatchFlow', '当日成交查询', pairs(*PRODUCT, ('成交编号', 'mode_ctrl_edit', 'match_no')),
     [('num', '序号', 1, ''), ('match_no', '成交编号', 0, ''), ('order_no', '委托编号', 0, ''),
      ('prod_code', '合约代码', 0, ''), ('exch_code', '交易类型', 0, 'FmtCode:exch_code'),
      ('match_price', '成交价格', 1, 'FmtPrice'), ('match_amount', '成交数量', 1, 'FmtNumber'),
      ('exch_fare', '手续费', 1, 'FmtMoney'), ('match_time', '成交时间', 0, 'FmtTime')]),
    ('AcctDeferPosiDetail', '延期持仓明细查询', pairs(*TD_PRODUCT, ('持仓方向', 'mode_ctrl_combox', 'long_short')),
     [('num', '序号', 1, ''), ('prod_code', '合约代码', 0, ''), ('long_short', '持仓方向', 0, 'FmtCode:b_longorshort'),
      ('open_date', '开仓日期', 0, 'FmtDate'), ('open_price', '开仓价格', 1, 'FmtPrice'),
      ('amount', '持仓数量', 1, 'FmtNumber'), ('posi_margin', '持仓保证金', 1, 'FmtMoney')]),
    ('AcctFundAutoInOutFlow', '当日出入金查询', [],
     [('num', '序号', 1, ''), ('serial_no', '流水号', 0, ''), ('access_way', '存取方向', 0, 'FmtCode:access_way'),
      ('exch_bal', '发生金额', 1, 'FmtMoney'), ('in_account_flag', '转账状态', 0, 'FmtCode:in_account_flag'),
      ('exch_time', '发生时间', 0, 'FmtTime')]),
    ('AcctEntrFlowHis', '历史委托查询', pairs(*DATES, *PRODUCT, ('委托编号', 'mode_ctrl_edit', 'order_no')),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('order_no', '委托编号', 0, ''),
      ('prod_code', '合约代码', 0, ''), ('exch_code', '交易类型', 0, 'FmtCode:exch_code'),
      ('entr_price', '委托价格', 1, 'FmtPrice'), ('entr_amount', '委托数量', 1, 'FmtNumber'),
      ('match_amount', '成交数量', 1, 'FmtNumber'), ('entr_stat', '委托状态', 0, 'FmtCode:entr_stat'),
      ('e_exch_time', '委托时间', 0, 'FmtTime')]),
    ('AcctMatchFlowHis', '历史成交查询', pairs(*DATES, *PRODUCT, ('成交编号', 'mode_ctrl_edit', 'match_no')),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('match_no', '成交编号', 0, ''),
      ('order_no', '委托编号', 0, ''), ('prod_code', '合约代码', 0, ''),
      ('exch_code', '交易类型', 0, 'FmtCode:exch_code'), ('match_price', '成交价格', 1, 'FmtPrice'),
      ('match_amount', '成交数量', 1, 'FmtNumber'), ('exch_fare', '手续费', 1, 'FmtMoney')]),
    ('AcctFundHis', '历史资金查询', pairs(*DATES),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('last_bal', '上日余额', 1, 'FmtMoney'),
      ('curr_bal', '当日余额', 1, 'FmtMoney'), ('in_bal', '入金', 1, 'FmtMoney'), ('out_bal', '出金', 1, 'FmtMoney'),
      ('posi_margin', '持仓保证金', 1, 'FmtMoney'), ('exch_fare', '手续费', 1, 'FmtMoney')]),
    ('AcctForwardPosiHis', '历史远期持仓查询', pairs(*DATES),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('prod_code', '合约代码', 0, ''),
      ('long_amt', '买持仓', 1, 'FmtNumber'), ('short_amt', '卖持仓', 1, 'FmtNumber')]),
    ('AcctDeferPosiHis', '历史延期持仓查询', pairs(*DATES, *TD_PRODUCT),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('prod_code', '合约代码', 0, ''),
      ('long_amt', '多仓数量', 1, 'FmtNumber'), ('short_amt', '空仓数量', 1, 'FmtNumber'),
      ('long_open_avg_price', '多仓均价', 1, 'FmtPrice'), ('short_open_avg_price', '空仓均价', 1, 'FmtPrice'),
      ('posi_margin', '持仓保证金', 1, 'FmtMoney')]),
    ('AcctStorageHis', '历史库存查询', pairs(*DATES, ('品种', 'mode_ctrl_combox_variety', 'variety_id')),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('variety_id', '交割品种', 0, ''),
      ('curr_amt', '库存总量', 1, 'FmtNumber'), ('can_use_amt', '可用库存', 1, 'FmtNumber'),
      ('app_froz_amt', '冻结库存', 1, 'FmtNumber')]),
    ('AcctStorageDetailHis', '历史库存明细查询', pairs(*DATES),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('variety_id', '交割品种', 0, ''),
      ('stor_id', '仓库', 0, ''), ('amount', '数量', 1, 'FmtNumber')]),
    ('AcctFundAutoInOutFlowAll', '历史出入金查询', pairs(*DATES),
     [('num', '序号', 1, ''), ('o_date', '日期', 0, ''), ('access_way', '存取方向', 0, 'FmtCode:access_way'),
      ('exch_bal', '金额', 1, 'FmtMoney'), ('in_account_flag', '入账状态', 0, '')]),
    ('AcctFundFlow', '资金流水查询', pairs(*DATES),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('serial_no', '流水号', 0, ''),
      ('fee_code', '费用类型', 0, 'FmtCode:fee_code'), ('exch_bal', '发生金额', 1, 'FmtMoney'),
      ('curr_bal', '余额', 1, 'FmtMoney')]),
    ('AcctFareDetail', '费用明细查询', pairs(*DATES, ('费用类型', 'mode_ctrl_combox', 'fee_code'),
                                           ('费用子类', 'mode_ctrl_combox', 'sub_fee_code')),
     [('num', '序号', 1, ''), ('exch_date', '交易日期', 0, 'FmtDate'), ('fee_code', '费用类型', 0, 'FmtCode:fee_code'),
      ('sub_fee_code', '费用子类', 0, 'FmtCode:sub_fee_code'), ('prod_code', '合约代码', 0, ''),
      ('exch_bal', '金额', 1, 'FmtMoney')]),
    ('QueryForceCosOrder', '强平单查询', pairs(*DATES, *TD_PRODUCT),
     [('prod_code', '合约代码', 0, ''), ('order_no', '委托编号', 0, ''),
      ('order_type', '委托类型', 0, 'FmtCode:order_type'), ('order_price', '委托价格', 1, 'FmtPrice'),
      ('amount', '委托数量', 1, 'FmtNumber'), ('state', '委托状态', 0, 'FmtCode:entr_stat'),
      ('match_avg_price', '成交均价', 1, 'FmtPrice'), ('match_amount', '成交数量', 1, 'FmtNumber'),
      ('order_time', '委托时间', 0, 'FmtTime'), ('cancel_time', '撤单时间', 0, 'FmtTime'),
      ('batch_no', '强平批次', 0, ''), ('curr_bal', '当时余额', 1, 'FmtMoney'),
      ('then_profit_loss', '当时盈亏', 1, 'FmtMoney'), ('then_risk', '当时风险度', 1, 'FmtPercent'),
      ('then_total_margin', '当时保证金', 1, 'FmtMoney'), ('then_inst_price', '当时价格', 1, 'FmtPrice')]),
    ('MemberNotice', '会员公告查询', pairs(*DATES, ('公告标题', 'mode_ctrl_edit', 'title')),
     [('seq', '公告编号', 0, ''), ('title', '公告标题', 0, ''), ('content', '公告内容', 0, ''),
      ('publish_time', '发布时间', 0, '')]),
]


def join(parts, sep):
    return ''.join(p + sep for p in parts)


def definition(name, title, elements, columns):
    return join([join([name, title, '', '', ''], L2),
                 join([join([f, c, k, '', ''], L3) for f, c, k in elements], L2),
                 join([c[0] for c in columns], L2), join([c[1] for c in columns], L2), join(['', ''], L2),
                 join([str(c[2]) for c in columns], L2), join([c[3] for c in columns], L2)], L1)


def column_file(columns):
    rows = [(c[0], c[1], 'e' + c[1], 100, 120, c[2]) for c in columns]
    return column_ini(rows).replace('\n', '\r\n')


def main():
    text = join([definition(*q) for q in QUERIES], L0)
    with open(os.path.join(SETTING, 'QueryFrame.ini'), 'wb') as f:
        f.write(('[info]\r\nquery_list_table=%s\r\n' % text).encode('gb18030'))
    os.makedirs(os.path.join(SETTING, 'List'), exist_ok=True)
    for name, _, _, columns in QUERIES:
        with open(os.path.join(SETTING, 'List', name + '.ini'), 'wb') as f:
            f.write(column_file(columns).encode('gb18030'))


if __name__ == '__main__':
    main()
