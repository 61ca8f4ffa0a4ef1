-- Rows of the Jet statement corpus, loaded once into a fresh account set made
-- by account.sql and template_seed.sql. Small on purpose: every expected row
-- of corpus.txt can be worked out by hand from this file.
--
-- Dates are day serials since 1899-12-30 (2026-01-01 = 46023, so day d of
-- January 2026 is 46022 + d); booleans are -1 and 0. The company keeps one
-- audit level, so a bill is fully audited at uFlag 1.

------------------------------------------------------------------------------
-- Company, users, groups and rights
------------------------------------------------------------------------------

UPDATE CompanyInfo SET fCompanyName = '青松商贸有限公司', fTel = '010-12345678',
    fAddress = '北京市朝阳区建国路1号', fBeginDate = 46023, fCurrentDate = 46032,
    fAuditNum = 1, fZK = 1, HP_SX1 = '产地', HP_SX4 = '重量';

INSERT INTO AppUserGroup (ID, gName, gMemo, bmid) VALUES (1, '管理组', '1', 1);
INSERT INTO AppUserGroup (ID, gName, gMemo, bmid) VALUES (2, '销售组', '2', 2);
INSERT INTO AppUserGroup (ID, gName, gMemo, bmid) VALUES (3, '采购组', '3', 3);

INSERT INTO AppUser (ID, uCode, uName, uPassword, gID, gName) VALUES (2, 'ZHANG', '张三', '123', '(1)', '管理组');
INSERT INTO AppUser (ID, uCode, uName, uPassword, gID, gName) VALUES (3, 'li', '李四', 'Ab1', '(2,3)', '销售组,采购组');
INSERT INTO AppUser (ID, uCode, uName, uPassword, gID, gName) VALUES (4, 'wang', '王五', '', '(3)', '采购组');

INSERT INTO Sys_GroupFuncRight VALUES ('VX', 2, '0301', 'mnuCgsh', 'Insert,Print', 46025);
INSERT INTO Sys_GroupFuncRight VALUES ('VX', 2, '0207', 'mnuHp', 'Insert,Delete', 46025);
INSERT INTO Sys_GroupFuncRight VALUES ('VX', 3, '0301', 'mnuCgsh', 'Insert,Delete,Auditing,Auditing2,UnAudit', 46025);
INSERT INTO Sys_GroupFuncRight VALUES ('VX', 3, '0206', 'mnuHplb', '', 46025);

INSERT INTO Sys_GroupUnRight_HPLB (UserGroupNo, ItemType) VALUES (3, 3);
INSERT INTO Sys_GroupUnRight_HPLB (UserGroupNo, ItemType) VALUES (3, 9);

INSERT INTO Sys_FuncItem (ObjectType, IndexNo, FuncItemNo, FuncItemName, PrevItemNo, FuncItemDesc)
    VALUES ('Bill', '041', 'Auditing2', '二审', '', '');

INSERT INTO TableColumns (ID, XH, TableName, IsShow, PrintIsShow, FieldName, FieldCaption, Width)
    VALUES (1, 2, 'mnuCgsh', -1, -1, 'aPM', '货品名称', 120);
INSERT INTO TableColumns (ID, XH, TableName, IsShow, PrintIsShow, FieldName, FieldCaption, Width)
    VALUES (2, 1, 'mnuCgsh', -1, -1, 'aBH', '货品编号', 80);
INSERT INTO TableColumns (ID, XH, TableName, IsShow, PrintIsShow, FieldName, FieldCaption, Width)
    VALUES (3, 3, 'mnuCgsh', 0, -1, 'SL', '数量', 60);
INSERT INTO TableColumns (ID, XH, TableName, IsShow, PrintIsShow, FieldName, FieldCaption, Width)
    VALUES (4, 1, 'mnuXskd', -1, 0, 'aBH', '编号', 70);

INSERT INTO Pub_PrintModal (ID, SystemName, ObjectName, FileName, MasterBegin, DetailRowBegin)
    VALUES (1, '', '采购入库单', 'D:\模板\采购入库单.xls', 2, 5);

INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('CS202601', 4);
INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('XS202601', 0);
INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('LS202601', 5);
INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('PS202601', 5);
INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('CS202512', 2);

------------------------------------------------------------------------------
-- Places and partners
------------------------------------------------------------------------------

INSERT INTO DQ (ID, ParentCode, MC, ZT, ParentName) VALUES (2, 1, '华北', 0, '中国');
INSERT INTO DQ (ID, ParentCode, MC, ZT, ParentName) VALUES (3, 2, '北京', 0, '华北');
INSERT INTO DQ (ID, ParentCode, MC, ZT, ParentName) VALUES (4, 1, '华南', 0, '中国');

INSERT INTO BM (ID, MC, ParentCode, ZT, ParentName, JE, ZJM) VALUES (2, '销售部', 1, 0, '公司总部', 0, 'XSB');
INSERT INTO BM (ID, MC, ParentCode, ZT, ParentName, JE, ZJM) VALUES (3, '采购部', 1, 0, '公司总部', 0, 'CGB');
INSERT INTO BM (ID, MC, ParentCode, ZT, ParentName, JE, ZJM) VALUES (4, '门市部', 2, 0, '销售部', 0, 'MSB');
INSERT INTO BM (ID, MC, ParentCode, ZT, ParentName, JE, ZJM) VALUES (5, '财务部', 1, 0, '公司总部', 0, 'CWB');

INSERT INTO CK (ID, MC, XH, WZ, BZ, BMID) VALUES (1, '主仓库', 1, '一楼', NULL, 3);
INSERT INTO CK (ID, MC, XH, WZ, BZ, BMID) VALUES (2, '门市仓', 2, '门市', '零售', 4);
INSERT INTO CK (ID, MC, XH, WZ, BZ, BMID) VALUES (3, '备件仓', 3, NULL, NULL, 1);

UPDATE KH SET QMJE = 0 WHERE ID = 1;
INSERT INTO KH (ID, BH, MC, QC, DQID, LXR, DH, DZ, NSH, KHYH, YHZH, QCJE, YXJE, QMJE, XYED, ZT, ITMP, LevelID, PriceLevel, dengji, ZJM)
    VALUES (2, '0002', '北京朝阳商行', '北京朝阳商行', 3, '赵经理', '010-88886666', '朝阳路1号', '110105001', '工商银行', '0200001', 100, 20, 150, 5000, 0, 0, 1, '批发价', 'A级', 'BJCYS');
INSERT INTO KH (ID, BH, MC, QC, DQID, LXR, DH, DZ, QCJE, YXJE, QMJE, XYED, ZT, ITMP, LevelID, PriceLevel, ZJM)
    VALUES (3, '0003', 'O''Brien贸易', 'O''Brien贸易有限公司', 4, 'Tom', '020-1234', NULL, 0, 0, 0, 0, 0, 0, NULL, 'VIP价', 'O''Bri');
INSERT INTO KH (ID, BH, MC, QC, DQID, QCJE, YXJE, QMJE, XYED, ZT, ITMP, LevelID, PriceLevel, ZJM)
    VALUES (4, 'ab04', '广州天河店', '广州天河店', 4, 0, 0, -12.5, 0, -1, 0, 2, '会员价', 'GZTHD');

INSERT INTO GYS (ID, BH, MC, QC, LXR, DH, DZ, QCJE, YXJE, QMJE, ZT, ITMP, DQID, ZJM, S1)
    VALUES (1, '0001', '华北饮料厂', '华北饮料有限公司', '孙厂长', '010-5555', '天津路8号', 500, 0, 450, 0, 0, 2, 'HBYLC', 'HBYLC');
INSERT INTO GYS (ID, BH, MC, QC, LXR, QCJE, YXJE, QMJE, ZT, ITMP, DQID, ZJM)
    VALUES (2, '0002', '文具批发部', '文具批发部', '周', 0, 100, 80.5, 0, 0, 3, 'WJPFB');
INSERT INTO GYS (ID, BH, MC, QC, QCJE, YXJE, QMJE, ZT, ITMP, DQID, ZJM, BZ)
    VALUES (3, 'X03', 'Xyz Co', 'Xyz Company', 0, 0, 0, 0, 0, 4, 'XYZCO', '样品' || char(9) || '待定');

UPDATE ZH SET QCJE = 1000 WHERE ID = 1;
UPDATE ZH SET QCJE = 5000, KHYH = '工商银行', YHZH = '6222001' WHERE ID = 2;
INSERT INTO ZH (ID, MC, YHL, KHYH, YHZH, QCJE, QMJE, ITMP) VALUES (3, '备用金', 0, NULL, NULL, 0, 0, 0);
INSERT INTO SFKFS (ID, MC, ZHID) VALUES (3, '支票', NULL);

INSERT INTO HPLB (ID, MC, BZ) VALUES (1, '饮料类', NULL);

INSERT INTO YG (ID, BH, XM, ZJM, XB, BMID, YGLBID, JSFF, CSRQ, RZRQ, JBGZ, YWYBZ, LZ, HF, CB)
    VALUES (1, '0001', '张三', 'ZS', '男', 1, 1, 1, 30000, 45000, 3000, 0, 0, -1, -1);
INSERT INTO YG (ID, BH, XM, ZJM, XB, BMID, YGLBID, JSFF, CSRQ, RZRQ, JBGZ, YWYBZ, LZ, HF, CB)
    VALUES (2, '0002', '李四', 'LS', '男', 2, 1, 1, 32000.5, 45500, 2500.5, -1, 0, -1, 0);
INSERT INTO YG (ID, BH, XM, ZJM, XB, BMID, YGLBID, JSFF, CSRQ, RZRQ, JBGZ, YWYBZ, LZ, HF, CB)
    VALUES (3, '0003', '王五', 'WW', '男', 3, 2, 2, NULL, 46000, 0, -1, 0, 0, 0);
INSERT INTO YG (ID, BH, XM, ZJM, XB, BMID, YGLBID, JSFF, CSRQ, RZRQ, JBGZ, YWYBZ, LZ, HF, CB)
    VALUES (4, 'a004', 'Alice', 'ALICE', '女', 4, 2, 1, 33000, 45800, 2000, -1, -1, 0, 0);

-- No employee has a picture yet: yg_pict stays empty.

------------------------------------------------------------------------------
-- Items, categories, members
------------------------------------------------------------------------------

-- Category tree: 饮料 > 碳酸饮料 > 可乐类; 文具 (no parent); 杂项.
INSERT INTO Pub_ItemType (ItemType, TypeCode, TypeName, ParentCode, ZT) VALUES (1, '1', '饮料', 0, 0);
INSERT INTO Pub_ItemType (ItemType, TypeCode, TypeName, ParentCode, ZT) VALUES (2, '2', '碳酸饮料', 1, 0);
INSERT INTO Pub_ItemType (ItemType, TypeCode, TypeName, ParentCode, ZT) VALUES (3, '3', '文具', NULL, 0);
INSERT INTO Pub_ItemType (ItemType, TypeCode, TypeName, ParentCode, ZT) VALUES (4, '4', '可乐类', 2, 0);
INSERT INTO Pub_ItemType (ItemType, TypeCode, TypeName, ParentCode, ZT) VALUES (5, '5', '杂项', 0, 0);

INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (1, 'A01', '6901001', 2, '可口可乐', '330ml', '罐', 1, 1, 2, 2.5, 3, 2.8, 2.7, 10, 100, 0, NULL, 0, -1, -1, NULL, 'KKKL', '美国', 0.35);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (2, 'A02', '6901002', 4, '百事可乐', '330ml', '罐', 1, 2, 2, 2.6, 3.2, 3, 2.9, 0, 0, 10, 0, 0, -1, 0, NULL, 'BSKL', NULL, NULL);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (3, 'Ab01', '6901003', 1, '矿泉水', '550ml', '瓶', 1, 1, 1, 1.5, 2, 1.8, 1.7, 5, 50, 0, NULL, 0, 0, -1, '常温', 'KQS', '杭州', 0.55);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (4, 'B01', '6902001', 3, 'Tom''s 铅笔', 'HB', '支', 1, 1, 0.5, 0.8, 1, 0.9, 0.9, 1, 50, 5, 3, 0, -1, 0, NULL, 'Tom''s', NULL, NULL);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (5, 'B02', '6902002', 3, '笔记本', 'A5', '本', 1, 2, 2.5, 4, 5, 4.5, 4.5, 20, 0, 0, NULL, 0, -1, 0, NULL, 'BJB', NULL, NULL);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (6, 'C01', '6903001', NULL, '礼品盒', '大号', '盒', 1, 1, 8, 10, 12.5, 11, 10.5, 0, 0, 0, NULL, 0, 0, -1, NULL, 'LPH', NULL, NULL);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (7, 'C02', NULL, 3, '停用商品', NULL, '个', 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL, -1, -1, 0, NULL, 'TYSP', NULL, NULL);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (8, 'D01', '6904001', 5, '打印纸A4', '70g', '包', 2, 1, 20, 25, 30, 28, 27, 2, 10, 0, NULL, 0, -1, 0, NULL, 'DYZA4', NULL, NULL);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (9, 'a09', '6909001', 2, '雪碧', '2L', '瓶', 1, 1, 4.2, 5, 6, 5.5, 5.2, 0, 0, 0, NULL, 0, -1, -1, NULL, 'XB', NULL, NULL);
INSERT INTO HP (ID, BH, BARCODE, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, JHY, JVIP, SX, XX, InSL, CKID, ZT, IsMaterial, IsProduct, BZ, ZJM, SX1, SX4)
    VALUES (10, 'E01', NULL, 4, '零度可乐', '330ml', '罐', 1, 1, 2.2, 2.8, 3.5, 3.2, 3, 0, 0, 2, NULL, 0, -1, -1, NULL, 'LDKL', NULL, NULL);

INSERT INTO hp_pict (ID, YGID, Ext, pict) VALUES (1, 1, '.jpg', NULL);
INSERT INTO hp_pict (ID, YGID, Ext, pict) VALUES (2, 3, '.bmp', NULL);

INSERT INTO VIPLevel (ID, LevelName, ZK, MinJF, MaxJF) VALUES (1, '金卡', 0.88, 1000, 9999);
INSERT INTO VIPLevel (ID, LevelName, ZK, MinJF, MaxJF) VALUES (2, '银卡', 0.875, 100, 999);
INSERT INTO VIPLevel (ID, LevelName, ZK, MinJF, MaxJF) VALUES (3, '普通', 1, 0, 99);

INSERT INTO VIP (ID, VIPCardID, VIPName, VIPTelphone, dBeginDate, cCardType, iCardMoney, LevelID, iBPile, iDiscount, IsClose, Pile)
    VALUES (2, 'V002', '赵六', '13800000001', 46000, '积分卡', 0, 1, 120.5, 1, 0, 0);
INSERT INTO VIP (ID, VIPCardID, VIPName, VIPTelphone, dBeginDate, cCardType, iCardMoney, LevelID, iBPile, iDiscount, IsClose, Pile)
    VALUES (3, 'V003', '钱七', NULL, 46010, '折扣卡', 100, NULL, 0, 1, -1, 0);
INSERT INTO VipSet (ID, VipJF) VALUES (1, 10);

------------------------------------------------------------------------------
-- Purchase bills
------------------------------------------------------------------------------

INSERT INTO CGDDZB (ID, DJBH, RQ, JE, CZY, uFlag, GYSID, CKID, YWY, YGID, JSR, ZT)
    VALUES (2026010001, 'CD2026010001', 46025, 70.2, '张三', 1, 1, 1, '李四', 2, NULL, 0);
INSERT INTO CGDDZB (ID, DJBH, RQ, JE, CZY, uFlag, GYSID, CKID, YWY, YGID, ZT)
    VALUES (2026010002, 'CD2026010002', 46026, 5, '张三', 1, 1, 1, '李四', 2, 0);
INSERT INTO CGDDZB (ID, DJBH, RQ, JE, CZY, uFlag, GYSID, CKID, YWY, YGID, ZT)
    VALUES (2026010003, 'CD2026010003', 46026, 2, '张三', 0, 1, 1, '李四', 2, 0);
INSERT INTO CGDDZB (ID, DJBH, RQ, JE, CZY, uFlag, GYSID, CKID, YWY, YGID, ZT)
    VALUES (2026010004, 'CD2026010004', 46024, 50, '张三', 1, 2, 2, '王五', 3, -1);
INSERT INTO CGDD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL) VALUES (2026010001, 1, 46025, 'CD2026010001', 1, 1, 10, 2, 17);
INSERT INTO CGDD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL) VALUES (2026010001, 2, 46025, 'CD2026010001', 1, 2, 20, 2, 17);
INSERT INTO CGDD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL) VALUES (2026010002, 1, 46026, 'CD2026010002', 1, 3, 5, 1, 0);
INSERT INTO CGDD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL) VALUES (2026010003, 1, 46026, 'CD2026010003', 1, 1, 1, 2, 0);
INSERT INTO CGDD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL) VALUES (2026010004, 1, 46024, 'CD2026010004', 2, 5, 20, 2.5, 0);

INSERT INTO CGSHZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, YGID, AuditName, GYSID, CKID, FPLX, SFKFSID, ZHID, PH, FKQX, CGLX, XFJE, YFJE, YWY, NZK)
    VALUES (2025120001, 'CS2025120001', 46011, 26, NULL, '张三', 1, 2, '张三', 1, 1, 1, 0, 0, NULL, 0, 2, 0, 0, '李四', 1);
INSERT INTO CGSHZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, YGID, AuditName, GYSID, CKID, FPLX, SFKFSID, ZHID, PH, FKQX, CGLX, XFJE, YFJE, YWY, NZK)
    VALUES (2026010001, 'CS2026010001', 46027, 54.99, '首批进货', '张三', 1, 2, '张三', 1, 1, 3, 1, 1, 'FP001', 30, 2, 10, 0, '李四', 1);
INSERT INTO CGSHZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, YGID, AuditName, GYSID, CKID, FPLX, SFKFSID, ZHID, PH, FKQX, CGLX, XFJE, YFJE, YWY, NZK)
    VALUES (2026010002, 'CS2026010002', 46034, 100, NULL, '王五', 1, 3, '张三', 2, 2, 1, 0, 0, NULL, 0, 1, 0, 0, '王五', 1);
INSERT INTO CGSHZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, YGID, AuditName, GYSID, CKID, FPLX, SFKFSID, ZHID, PH, FKQX, CGLX, XFJE, YFJE, YWY, NZK)
    VALUES (2026010003, 'CS2026010003', 46042, 22.8, '草稿', '张三', 0, 2, NULL, 1, 1, 2, 0, 0, NULL, 0, 0, 0, 0, '李四', 1);
INSERT INTO CGSHZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, YGID, AuditName, GYSID, CKID, FPLX, SFKFSID, ZHID, PH, FKQX, CGLX, XFJE, YFJE, YWY, NZK)
    VALUES (2026030001, 'CS2026030001', 46091, 10, NULL, '张三', 1, 2, '张三', 1, 1, 1, 0, 0, NULL, 0, 2, 0, 0, '李四', 1);
INSERT INTO CGSHZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, YGID, AuditName, GYSID, CKID, FPLX, SFKFSID, ZHID, PH, FKQX, CGLX, XFJE, YFJE, YWY, NZK)
    VALUES (2026050001, 'CS2026050001', 46150, 12.2, NULL, '张三', 1, 3, '张三', 2, 1, 1, 0, 0, NULL, 0, 2, 0, 0, '王五', 1);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20251220090000_1', 2025120001, 1, 46011, 'CS2025120001', 1, 1, 8, 2, 0, 1, NULL, NULL);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20251220090000_2', 2025120001, 2, 46011, 'CS2025120001', 1, 3, 10, 1, 0, 1, NULL, NULL);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260105100000_1', 2026010001, 1, 46027, 'CS2026010001', 1, 1, 10, 2, 17, 1, 'CD2026010001', 1);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260105100000_2', 2026010001, 2, 46027, 'CS2026010001', 1, 2, 12, 2.5, 17, 0.9, 'CD2026010001', 2);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260112100000_1', 2026010002, 1, 46034, 'CS2026010002', 2, 5, 20, 2.5, 0, 1, 'CD2026010004', 1);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260112100000_2', 2026010002, 2, 46034, 'CS2026010002', 2, 4, 100, 0.5, 0, 1, NULL, NULL);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260120100000_1', 2026010003, 1, 46042, 'CS2026010003', 1, 3, 6, 1, 0, 1, NULL, NULL);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260120100000_2', 2026010003, 2, 46042, 'CS2026010003', 1, 9, 4, 4.2, 0, 1, NULL, NULL);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260310100000_1', 2026030001, 1, 46091, 'CS2026030001', 1, 1, 5, 2, 0, 1, NULL, NULL);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260508100000_1', 2026050001, 1, 46150, 'CS2026050001', 1, 1, 1, 2.2, 0, 1, NULL, NULL);
INSERT INTO CGSH (RECID, ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES ('20260508100000_2', 2026050001, 2, 46150, 'CS2026050001', 1, 3, 10, 1, 0, 1, NULL, NULL);

INSERT INTO CGTHZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, GYSID, CKID, THLX, SFKFSID, ZHID, YWY, XFJE, YFJE, NZK)
    VALUES (2026010002, 'CT2026010002', 46037, 4.68, '张三', 1, 2, 1, 1, 1, 0, 0, '李四', 0, 0, 1);
INSERT INTO CGTHZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, GYSID, CKID, THLX, SFKFSID, ZHID, YWY, XFJE, YFJE, NZK)
    VALUES (2026010003, 'CT2026010003', 46038, 5, '王五', 1, 3, 2, 2, 1, 1, 1, '王五', 5, 0, 1);
INSERT INTO CGTH (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010002, 1, 46037, 'CT2026010002', 1, 1, 2, 2, 17, 1, 'CS2026010001', 1);
INSERT INTO CGTH (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010003, 1, 46038, 'CT2026010003', 2, 4, 10, 0.5, 0, 1, NULL, NULL);

INSERT INTO CGFKZB (ID, DJBH, RQ, JE, CZY, uFlag, GYSID, FKLX, SFKFSID, ZHID, PH, SYJY, FKJE, YFJE, ZKJE, ZK)
    VALUES (2026010001, 'CK2026010001', 46040, 54.99, '张三', 1, 1, 1, 2, 2, '付首批', 0, 20, 20, 0, 100);
INSERT INTO CGFK (ZBID, HH, RQ, DJBH, SRCBillNo, SRCNO, SRCRQ, DDID, JE, YFJE, FKJE)
    VALUES (2026010001, 1, 46040.5, 'CK2026010001', 'CS2026010001', 'CS2026010001', 46027, 2026010001, 54.99, 10, 20);

------------------------------------------------------------------------------
-- Sales bills
------------------------------------------------------------------------------

INSERT INTO XSDDZB (ID, DJBH, RQ, JE, CZY, uFlag, KHID, CKID, YWY, YGID, ZT)
    VALUES (2026010001, 'XD2026010001', 46027, 30, '张三', 1, 2, 1, '李四', 2, 0);
INSERT INTO XSDD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL) VALUES (2026010001, 1, 46027, 'XD2026010001', 1, 1, 5, 3, 0);
INSERT INTO XSDD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, NSL) VALUES (2026010001, 2, 46027, 'XD2026010001', 1, 3, 10, 1.5, 0);

INSERT INTO XSKDZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, AuditName, KHID, XSLX, CKID, FPLX, SFKFSID, ZHID, YWY, JHDD, SKQX, XSJE, YSJE, NZK)
    VALUES (2026010001, 'XS2026010001', 46028, 33, '张三', 1, 2, '张三', 2, 1, 1, 2, 1, 1, '李四', '朝阳路1号', 0, 10, 0, 1);
INSERT INTO XSKDZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, AuditName, KHID, XSLX, CKID, FPLX, SFKFSID, ZHID, YWY, JHDD, SKQX, XSJE, YSJE, NZK)
    VALUES (2026010002, 'XS2026010002', 46030, 16.47, '张三', 1, 2, '张三', 2, 2, 1, 3, 0, 0, '李四', NULL, 30, 0, 0, 0.88);
INSERT INTO XSKDZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, AuditName, KHID, XSLX, CKID, FPLX, SFKFSID, ZHID, YWY, JHDD, SKQX, XSJE, YSJE, NZK)
    VALUES (2026010003, 'XS2026010003', 46031, 12, '王五', 1, 3, '张三', 3, 2, 2, 1, 0, 0, '王五', NULL, 0, 0, 0, 1);
INSERT INTO XSKDZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, AuditName, KHID, XSLX, CKID, FPLX, SFKFSID, ZHID, YWY, JHDD, SKQX, XSJE, YSJE, NZK)
    VALUES (2026010004, 'XS2026010004', 46043, 3, '张三', 0, 2, NULL, 2, 2, 1, 1, 0, 0, '李四', NULL, 0, 0, 0, 1);
INSERT INTO XSKDZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, AuditName, KHID, XSLX, CKID, FPLX, SFKFSID, ZHID, YWY, JHDD, SKQX, XSJE, YSJE, NZK)
    VALUES (2026010005, 'XS2026010005', 46044, 20, '张三', 1, 2, '张三', 2, 2, 1, 1, 0, 0, '李四', NULL, 0, 0, 0, 1);
INSERT INTO XSKD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010001, 1, 46028, 'XS2026010001', 1, 1, 5, 3, 2, 0, 1, 'XD2026010001', 1);
INSERT INTO XSKD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010001, 2, 46028, 'XS2026010001', 1, 3, 12, 1.5, 1, 0, 1, NULL, NULL);
INSERT INTO XSKD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010002, 1, 46030, 'XS2026010002', 1, 2, 5, 3.2, 2, 17, 0.88, NULL, NULL);
INSERT INTO XSKD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010003, 1, 46031, 'XS2026010003', 2, 5, 3, 4, 2.5, 0, 1, NULL, NULL);
INSERT INTO XSKD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010004, 1, 46043, 'XS2026010004', 1, 1, 1, 3, 2, 0, 1, NULL, NULL);
INSERT INTO XSKD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010005, 1, 46044, 'XS2026010005', 1, 9, 4, 5, 4.2, 0, 1, NULL, NULL);

INSERT INTO XSTHZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, KHID, CKID, THLX, SFKFSID, ZHID, YWY, XSJE, YSJE, NZK)
    VALUES (2026010001, 'XT2026010001', 46032, 4, '王五', 1, 3, 3, 2, 2, 1, 1, '王五', 2, 0, 1);
INSERT INTO XSTHZB (ID, DJBH, RQ, JE, CZY, uFlag, YGID, KHID, CKID, THLX, SFKFSID, ZHID, YWY, XSJE, YSJE, NZK)
    VALUES (2026020001, 'XT2026020001', 46055, 3, '张三', 1, 2, 2, 1, 1, 0, 0, '李四', 0, 0, 1);
INSERT INTO XSTH (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026010001, 1, 46032, 'XT2026010001', 2, 5, 1, 4, 2.5, 0, 1, 'XS2026010003', 1);
INSERT INTO XSTH (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CBDJ, NSL, NZK, SRCNO, SRCSEQ)
    VALUES (2026020001, 1, 46055, 'XT2026020001', 1, 1, 1, 3, 2, 0, 1, 'XS2026010001', 1);

INSERT INTO XSSKZB (ID, DJBH, RQ, JE, CZY, uFlag, KHID, FKLX, SFKFSID, ZHID, PH, SYJY, YFJE, ZKJE, ZK, FKJE)
    VALUES (2026010001, 'XK2026010001', 46032, 49.47, '张三', 1, 2, 1, 2, 2, '一月回款', 0, 13, 1, 92.31, 12);
INSERT INTO XSSKZB (ID, DJBH, RQ, JE, CZY, uFlag, KHID, FKLX, SFKFSID, ZHID, PH, SYJY, YFJE, ZKJE, ZK, FKJE)
    VALUES (2026010002, 'XK2026010002', 46033, 12, '王五', 0, 3, 2, 1, 1, NULL, 0, 12, 0, 100, 12);
INSERT INTO XSSK (ZBID, HH, RQ, DJBH, SRCBillNo, SRCNO, SRCRQ, DDID, JE, YSJE, FKJE)
    VALUES (2026010001, 1, 46032.5, 'XK2026010001', 'XS2026010001', 'XS2026010001', 46028, 2026010001, 33, 10, 13);
INSERT INTO XSSK (ZBID, HH, RQ, DJBH, SRCBillNo, SRCNO, SRCRQ, DDID, JE, YSJE, FKJE)
    VALUES (2026010001, 2, 46032.5, 'XK2026010001', 'XS2026010002', 'XS2026010002', 46030, 2026010002, 16.47, 0, 0);
INSERT INTO XSSK (ZBID, HH, RQ, DJBH, SRCBillNo, SRCNO, SRCRQ, DDID, JE, YSJE, FKJE)
    VALUES (2026010002, 1, 46033.25, 'XK2026010002', 'XS2026010003', 'XS2026010003', 46031, 2026010003, 12, 0, 12);

------------------------------------------------------------------------------
-- Stock bills
------------------------------------------------------------------------------

INSERT INTO LLZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, BillType, YGID, AuditName, CKID)
    VALUES (2026010001, 'LL2026010001', 46029, 14, '张三', 1, '王五', '', 3, '张三', 1);
INSERT INTO LLZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, BillType, YGID, AuditName, CKID)
    VALUES (2026010002, 'LL2026010002', 46047, 0, '张三', 0, '王五', '', 3, NULL, 1);
INSERT INTO LL (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, SRCNO, SRCSEQ) VALUES (2026010001, 1, 46029, 'LL2026010001', 1, 1, 3, 2, NULL, NULL);
INSERT INTO LL (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, SRCNO, SRCSEQ) VALUES (2026010001, 2, 46029, 'LL2026010001', 1, 2, 4, 2, 'CS2026010001', 2);
INSERT INTO LL (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, SRCNO, SRCSEQ) VALUES (2026010002, 1, 46047, 'LL2026010002', 1, 2, 5, 2.5, NULL, NULL);
INSERT INTO LL (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, SRCNO, SRCSEQ) VALUES (2026010002, 2, 46047, 'LL2026010002', 1, 1, 3, 2.5, NULL, NULL);

INSERT INTO TLZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, YGID, CKID)
    VALUES (2026010001, 'TL2026010001', 46030, 2, '张三', 1, '王五', 3, 1);
INSERT INTO TL (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, SRCNO, SRCSEQ) VALUES (2026010001, 1, 46030, 'TL2026010001', 1, 1, 1, 2, 'LL2026010001', 1);

INSERT INTO CPJCZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, BillType, YGID, CKID, PH)
    VALUES (2026010001, 'CP2026010001', 46031, 32, '张三', 1, '张三', 'CJ', 1, 1, 'B01');
INSERT INTO CPJC (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ) VALUES (2026010001, 1, 46031, 'CP2026010001', 1, 6, 4, 8);

INSERT INTO KCPDZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, BillType, YGID, CKID)
    VALUES (2025120001, 'PD2025120001', 46006, 15, '期初', '张三', 1, '张三', 'KCCS', 1, 1);
INSERT INTO KCPDZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, BillType, YGID, CKID)
    VALUES (2026010001, 'PD2026010001', 46032, 26, NULL, '张三', 1, '张三', 'KCPD', 1, 1);
INSERT INTO KCPDZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, BillType, YGID, CKID)
    VALUES (2026010002, 'PD2026010002', 46033, -1.25, '调整', '张三', 1, '张三', 'KCTZ', 1, 2);
INSERT INTO KCPDZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, BillType, YGID, CKID)
    VALUES (2026010003, 'PD2026010003', 46048, 41, NULL, '张三', 0, '张三', 'KCPD', 1, 1);
INSERT INTO KCPD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, KCSL) VALUES (2025120001, 1, 46006, 'PD2025120001', 1, 2, 5, 3, 0);
INSERT INTO KCPD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, KCSL) VALUES (2026010001, 1, 46032, 'PD2026010001', 1, 3, 10, 1, 13);
INSERT INTO KCPD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, KCSL) VALUES (2026010001, 2, 46032, 'PD2026010001', 1, 1, 8, 2, 8);
INSERT INTO KCPD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, KCSL) VALUES (2026010002, 1, 46033, 'PD2026010002', 2, 4, 2.5, 0.5, 0);
INSERT INTO KCPD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, KCSL) VALUES (2026010002, 2, 46033, 'PD2026010002', 2, 5, -1, 2.5, 0);
INSERT INTO KCPD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, KCSL) VALUES (2026010003, 1, 46048, 'PD2026010003', 1, 9, 5, 4.2, 0);
INSERT INTO KCPD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, KCSL) VALUES (2026010003, 2, 46048, 'PD2026010003', 1, 1, 10, 2, 10);

INSERT INTO CKDBZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, YGID, DCCID, DRCID, DBTYPE)
    VALUES (2026010001, 'DB2026010001', 46035, 8, '张三', 1, '张三', 1, 1, 2, 'CKDB');
INSERT INTO CKDBZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, YGID, DCCID, DRCID, DBTYPE)
    VALUES (2026010002, 'DB2026010002', 46045, 5, '张三', 0, '张三', 1, 2, 3, 'CKDB');
INSERT INTO CKDBZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, YGID, DCCID, DRCID, DBTYPE)
    VALUES (2026010003, 'DB2026010003', 46036, 1, '张三', 1, '张三', 1, 1, 3, 'ckdb');
INSERT INTO CKDB (ZBID, HH, RQ, DJBH, DCCID, DRCID, HPID, SL, DJ) VALUES (2026010001, 1, 46035, 'DB2026010001', 1, 2, 1, 4, 2);
INSERT INTO CKDB (ZBID, HH, RQ, DJBH, DCCID, DRCID, HPID, SL, DJ) VALUES (2026010002, 1, 46045, 'DB2026010002', 2, 3, 5, 2, 2.5);
INSERT INTO CKDB (ZBID, HH, RQ, DJBH, DCCID, DRCID, HPID, SL, DJ) VALUES (2026010003, 1, 46036, 'DB2026010003', 1, 3, 3, 1, 1);

INSERT INTO QTKCBDZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, YGID, CKID, QTKCBDLXID, CRLX, XGXX)
    VALUES (2026010001, 'QB2026010001', 46036, 40, '张三', 1, '张三', 1, 3, 3, 2, '供应商赠送');
INSERT INTO QTKCBDZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, YGID, CKID, QTKCBDLXID, CRLX, XGXX)
    VALUES (2026010002, 'QB2026010002', 46039, 5, '张三', 0, '张三', 1, 1, 4, 1, '破损');
INSERT INTO QTKCBDZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, YGID, CKID, QTKCBDLXID, CRLX, XGXX)
    VALUES (2026010003, 'QB2026010003', 46041, 2, '张三', 1, '张三', 1, 1, 2, 1, '借给门市');
INSERT INTO QTKCBD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CRLX, THSL) VALUES (2026010001, 1, 46036, 'QB2026010001', 3, 8, 2, 20, 2, 0);
INSERT INTO QTKCBD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CRLX, THSL) VALUES (2026010002, 1, 46039, 'QB2026010002', 1, 3, 1, 1, 1, 0);
INSERT INTO QTKCBD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CRLX, THSL) VALUES (2026010002, 2, 46039, 'QB2026010002', 1, 1, 2, 2, 1, 0);
INSERT INTO QTKCBD (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ, CRLX, THSL) VALUES (2026010003, 1, 46041, 'QB2026010003', 1, 2, 1, 2, 1, 0);

INSERT INTO CKZZZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, BillType, YGID, CKID, HPID, SL, DJ)
    VALUES (2026010001, 'ZZ2026010001', 46041, 10, '张三', 0, '张三', 'HPZZ', 1, 3, 6, 1, 10);
INSERT INTO CKZZZB (ID, DJBH, RQ, JE, CZY, uFlag, JSR, BillType, YGID, CKID, HPID, SL, DJ)
    VALUES (2026010002, 'ZZ2026010002', 46042, 10, '张三', 0, '张三', 'HPCF', 1, 3, 6, 1, 10);
INSERT INTO CKZZ (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ) VALUES (2026010001, 1, 46041, 'ZZ2026010001', 3, 4, 2, 0.5);
INSERT INTO CKZZ (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ) VALUES (2026010001, 2, 46041, 'ZZ2026010001', 3, 5, 1, 2.5);
INSERT INTO CKZZ (ZBID, HH, RQ, DJBH, CKID, HPID, SL, DJ) VALUES (2026010002, 1, 46042, 'ZZ2026010002', 3, 4, 1, 0.5);

------------------------------------------------------------------------------
-- Money bills and transfers between accounts
------------------------------------------------------------------------------

INSERT INTO QTSRZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, YGID, SFKFSID, ZHID, PH, KHID)
    VALUES (2026010001, 'SR2026010001', 46038, 150, '利息及废品', '张三', 1, '张三', 1, 1, 1, 'SR-01', 2);
INSERT INTO QTSRZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, YGID, SFKFSID, ZHID, PH, KHID)
    VALUES (2026010002, 'SR2026010002', 46039, 30, NULL, '张三', 0, '张三', 1, 2, 2, NULL, NULL);
INSERT INTO QTSR (ZBID, HH, RQ, SRZCLBID, JE, ZY) VALUES (2026010001, 1, 46038, 1, 100, '存款利息');
INSERT INTO QTSR (ZBID, HH, RQ, SRZCLBID, JE, ZY) VALUES (2026010001, 2, 46038, 2, 50, '废品');
INSERT INTO QTSR (ZBID, HH, RQ, SRZCLBID, JE, ZY) VALUES (2026010002, 1, 46039, 2, 30, '卖纸箱''s');

INSERT INTO FYKZZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, YGID, SFKFSID, ZHID, PH, GYSID)
    VALUES (2026010001, 'KZ2026010001', 46037, 80.5, NULL, '张三', 1, '李四', 2, 1, 1, NULL, 1);
INSERT INTO FYKZZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, YGID, SFKFSID, ZHID, PH, GYSID)
    VALUES (2026010002, 'KZ2026010002', 46050, 200, '一月工资', '张三', 1, '张三', 1, 2, 2, NULL, 2);
INSERT INTO FYKZZB (ID, DJBH, RQ, JE, BZ, CZY, uFlag, JSR, YGID, SFKFSID, ZHID, PH, GYSID)
    VALUES (2026010003, 'KZ2026010003', 46051, 10, NULL, '张三', 0, '张三', 1, 1, 1, NULL, NULL);
INSERT INTO FYKZ (ZBID, HH, RQ, DJBH, SRZCLBID, JE, ZY) VALUES (2026010001, 1, 46037, 'KZ2026010001', 3, 30, '办公用品');
INSERT INTO FYKZ (ZBID, HH, RQ, DJBH, SRZCLBID, JE, ZY) VALUES (2026010001, 2, 46037, 'KZ2026010001', 4, 50.5, '运费');
INSERT INTO FYKZ (ZBID, HH, RQ, DJBH, SRZCLBID, JE, ZY) VALUES (2026010002, 1, 46050, 'KZ2026010002', 6, 200, '一月工资');
INSERT INTO FYKZ (ZBID, HH, RQ, DJBH, SRZCLBID, JE, ZY) VALUES (2026010003, 1, 46051, 'KZ2026010003', 5, 10, '电费');

INSERT INTO YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, PH, JE, BZ, CZY) VALUES (1, 46032, '张三', 1, 2, 'YH001', 300, '存现', '张三');
INSERT INTO YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, PH, JE, BZ, CZY) VALUES (2, 46042, '李四', 2, 1, NULL, 50, '取现', '张三');

------------------------------------------------------------------------------
-- Retail sales and shifts (RQ of a retail bill carries the time of day)
------------------------------------------------------------------------------

INSERT INTO LSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, FPLX, SKQX, SFKFSID, ZHID, YWY, JE, YSJE, CZY, uFlag, BillType, VIPID, YGID, AuditName, NZK)
    VALUES (2026010001, 'PS2026010001', 46028.4375, 0, 2, 0, 0, 0, 0, 0, '李四', 11.25, 0, '李四', 1, '', 2, 0, '李四', 0.88);
INSERT INTO LSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, FPLX, SKQX, SFKFSID, ZHID, YWY, JE, YSJE, CZY, uFlag, BillType, VIPID, YGID, AuditName, NZK)
    VALUES (2026010002, 'PS2026010002', 46028.79513888888, 0, 2, 0, 0, 0, 0, 0, '张三', 9.5, 0, '张三', 1, '', 1, 0, '张三', 1);
INSERT INTO LSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, FPLX, SKQX, SFKFSID, ZHID, YWY, JE, YSJE, CZY, uFlag, BillType, VIPID, YGID, AuditName, NZK)
    VALUES (2026010003, 'PS2026010003', 46029.375, 0, 2, 0, 0, 0, 0, 0, '李四', 5, 0, '李四', 0, '1', 1, 0, NULL, 1);
INSERT INTO LSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, FPLX, SKQX, SFKFSID, ZHID, YWY, JE, YSJE, CZY, uFlag, BillType, VIPID, YGID, AuditName, NZK)
    VALUES (2026010004, 'PS2026010004', 46032.958333333336, 0, 1, 0, 0, 0, 0, 0, '李四', 3.2, 0, '李四', 1, '', 3, 0, '李四', 1);
INSERT INTO LSKD (RECID, ZBID, HH, RQ, CKID, HPID, SL, DJ, CBDJ, NSL, DJBH, NZK)
    VALUES ('20260106103000_1', 2026010001, 1, 46028.4375, 2, 6, 1, 12.5, 8, 0, 'PS2026010001', 0.9);
INSERT INTO LSKD (RECID, ZBID, HH, RQ, CKID, HPID, SL, DJ, CBDJ, NSL, DJBH, NZK)
    VALUES ('20260106190500_1', 2026010002, 1, 46028.79513888888, 2, 1, 2, 3, 2, 0, 'PS2026010002', 1);
INSERT INTO LSKD (RECID, ZBID, HH, RQ, CKID, HPID, SL, DJ, CBDJ, NSL, DJBH, NZK)
    VALUES ('20260106190500_2', 2026010002, 2, 46028.79513888888, 2, 3, 2, 2, 1, 0, 'PS2026010002', 0.875);
INSERT INTO LSKD (RECID, ZBID, HH, RQ, CKID, HPID, SL, DJ, CBDJ, NSL, DJBH, NZK)
    VALUES ('20260107090000_1', 2026010003, 1, 46029.375, 2, 5, 1, 5, 2.5, 0, 'PS2026010003', 1);
INSERT INTO LSKD (RECID, ZBID, HH, RQ, CKID, HPID, SL, DJ, CBDJ, NSL, DJBH, NZK)
    VALUES ('20260110230000_1', 2026010004, 1, 46032.958333333336, 1, 2, 1, 3.2, 2, 0, 'PS2026010004', 1);

INSERT INTO Pos_work (id, begintime, overtime, income, Accept, Send, worker, lastprice)
    VALUES (1, 46026.375, 46027.75, 100, 80, 0, '张三', 20);
INSERT INTO Pos_work (id, begintime, overtime, income, Accept, Send, worker, lastprice)
    VALUES (2, 46027.75, 46028.75, 0, 0, 10, '李四', 30);

-- What the monthly purchase analysis left in its work table last time.
INSERT INTO rpt_Static_Month (keyid, Qty1, Amount1) VALUES ('可口可乐', 10, 23.4);
INSERT INTO rpt_Static_Month (keyid, Qty1, Amount1) VALUES ('Tom''s 铅笔', 100, 50);
INSERT INTO rpt_Static_Month (keyid, Qty5, Amount5) VALUES ('矿泉水', 10, 10);

------------------------------------------------------------------------------
-- Stock ledger: the rows the audited bills above have posted, in posting
-- order, plus two spreadsheet-imported lots ('aExport'). Row 19 lies at
-- 23:00 on 2026-01-10, row 20 at 00:00:30 on 2026-01-11.
------------------------------------------------------------------------------

INSERT INTO Inv_ItemList (ID, RQ, BillType, Flag, DJBH, HPID, HH, NZK, NSL, SL, DJ, CBDJ, JE, CustVendID, CKID, F1, YGID, RefSL) VALUES
 (1, 45992, 'aExport', 1, 'EX2025120001', 2, 1, 1, 0, 10, 2, 2, 20, NULL, 1, NULL, NULL, 0),
 (2, 46006, 'KCCS', 1, 'PD2025120001', 2, 1, NULL, NULL, 5, 3, 3, 15, NULL, 1, NULL, 0, 0),
 (3, 46011, 'CS', 1, 'CS2025120001', 1, 1, 1, 0, 8, 2, 2, 16, 1, 1, 2, 2, 0),
 (4, 46011, 'CS', 1, 'CS2025120001', 3, 2, 1, 0, 10, 1, 1, 10, 1, 1, 2, 2, 0),
 (5, 46027, 'CS', 1, 'CS2026010001', 1, 1, 1, 17, 10, 2, 2, 20, 1, 1, 2, 2, 0),
 (6, 46027, 'CS', 1, 'CS2026010001', 2, 2, 0.9, 17, 12, 2.5, 2.5, 30, 1, 1, 2, 2, 4),
 (7, 46028.4375, 'PS', -1, 'PS2026010001', 6, 1, 0.9, 0, 1, 12.5, 8, 12.5, 0, 2, 0, 0, 0),
 (8, 46028, 'XS', -1, 'XS2026010001', 1, 1, 1, 0, 5, 3, 2, 15, 2, 1, 1, 2, 0),
 (9, 46028, 'XS', -1, 'XS2026010001', 3, 2, 1, 0, 12, 1.5, 1, 18, 2, 1, 1, 2, 0),
 (10, 46028.79513888888, 'PS', -1, 'PS2026010002', 1, 1, 1, 0, 2, 3, 2, 6, 0, 2, 0, 0, 0),
 (11, 46028.79513888888, 'PS', -1, 'PS2026010002', 3, 2, 0.875, 0, 2, 2, 1, 4, 0, 2, 0, 0, 0),
 (12, 46029, 'LL', -1, 'LL2026010001', 1, 1, NULL, NULL, 3, 2, 2, 6, NULL, 1, NULL, 3, 0),
 (13, 46029, 'LL', -1, 'LL2026010001', 2, 2, NULL, NULL, 4, 2, 2, 8, NULL, 1, NULL, 3, 0),
 (14, 46030, 'XS', -1, 'XS2026010002', 2, 1, 0.88, 17, 5, 3.2, 2, 16, 2, 1, 2, 2, 0),
 (15, 46030, 'TL', 1, 'TL2026010001', 1, 1, NULL, NULL, 1, 2, 2, 2, NULL, 1, NULL, 3, 0),
 (16, 46031, 'XS', -1, 'XS2026010003', 5, 1, 1, 0, 3, 4, 2.5, 12, 3, 2, 2, 3, 0),
 (17, 46032, 'KCPD', 1, 'PD2026010001', 3, 1, NULL, NULL, -3, 1, 1, 10, NULL, 1, NULL, 0, 0),
 (18, 46032, 'XT', 1, 'XT2026010001', 5, 1, 1, 0, 1, 4, 2.5, 4, 3, 2, 2, 3, 0),
 (19, 46032.958333333336, 'PS', -1, 'PS2026010004', 2, 1, 1, 0, 1, 3.2, 2, 3.2, 0, 1, 0, 0, 0),
 (20, 46033.00034722222, 'aExport', 1, 'EX2026010001', 2, 1, 1, 0, 3, 9, 9, 27, NULL, 1, NULL, NULL, 0),
 (21, 46033, 'KCTZ', 1, 'PD2026010002', 4, 1, NULL, NULL, 2.5, 0.5, 0.5, 1.25, NULL, 2, NULL, 0, 0),
 (22, 46033, 'KCTZ', 1, 'PD2026010002', 5, 2, NULL, NULL, -1, 2.5, 2.5, -2.5, NULL, 2, NULL, 0, 0),
 (23, 46034, 'CS', 1, 'CS2026010002', 5, 1, 1, 0, 20, 2.5, 2.5, 50, 2, 2, 1, 3, 0),
 (24, 46034, 'CS', 1, 'CS2026010002', 4, 2, 1, 0, 100, 0.5, 0.5, 50, 2, 2, 1, 3, 0),
 (25, 46035, 'CKDB', 1, 'DB2026010001', 1, 1, NULL, NULL, 4, 2, 2, 8, NULL, 2, NULL, 0, 0),
 (26, 46035, 'CKDB', -1, 'DB2026010001', 1, 1, NULL, NULL, 4, 2, 2, 8, NULL, 1, NULL, 0, 0),
 (27, 46036, 'ckdb', 1, 'DB2026010003', 3, 1, NULL, NULL, 1, 1, 1, 1, NULL, 3, NULL, 0, 0),
 (28, 46036, 'ckdb', -1, 'DB2026010003', 3, 1, NULL, NULL, 1, 1, 1, 1, NULL, 1, NULL, 0, 0),
 (29, 46036, 'QB', 1, 'QB2026010001', 8, 1, NULL, NULL, 2, 20, 20, 40, NULL, 3, NULL, 0, 0),
 (30, 46037, 'CT', -1, 'CT2026010002', 1, 1, 1, 17, 2, 2, 2, 4, 1, 1, 1, 2, 0),
 (31, 46038, 'CT', -1, 'CT2026010003', 4, 1, 1, 0, 10, 0.5, 0.5, 5, 2, 2, 1, 3, 0),
 (32, 46041, 'QB', -1, 'QB2026010003', 2, 1, NULL, NULL, 1, 2, 2, 2, NULL, 1, NULL, 0, 0),
 (33, 46044, 'XS', -1, 'XS2026010005', 9, 1, 1, 0, 4, 5, 4.2, 20, 2, 1, 2, 2, 0),
 (34, 46055, 'XT', 1, 'XT2026020001', 1, 1, 1, 0, 1, 3, 2, 3, 2, 1, 1, 2, 0),
 (35, 46091, 'CS', 1, 'CS2026030001', 1, 1, 1, 0, 5, 2, 2, 10, 1, 1, 2, 2, 0),
 (36, 46150, 'CS', 1, 'CS2026050001', 1, 1, 1, 0, 1, 2.2, 2.2, 2.2, 2, 1, 2, 3, 0),
 (37, 46150, 'CS', 1, 'CS2026050001', 3, 2, 1, 0, 10, 1, 1, 10, 2, 1, 2, 3, 0);

------------------------------------------------------------------------------
-- Registry tables of the server, here only so that the statements the
-- client sends to the registry providers can be checked on one connection.
------------------------------------------------------------------------------

CREATE TABLE Act_VXSys (
    CompanyCode VARCHAR(50) COLLATE ZH_NOCASE,
    AccountNo   VARCHAR(50) COLLATE ZH_NOCASE NOT NULL UNIQUE,
    AccountName VARCHAR(50) COLLATE ZH_NOCASE,
    CompanyName VARCHAR(50) COLLATE ZH_NOCASE
);
CREATE TABLE VersionInfor (
    sName     VARCHAR(50) COLLATE ZH_NOCASE,
    sVersion  VARCHAR(50) COLLATE ZH_NOCASE,
    sFileName VARCHAR(255) COLLATE ZH_NOCASE,
    pict      BLOB
);
INSERT INTO Act_VXSys (CompanyCode, AccountNo, AccountName, CompanyName) VALUES ('VX', '001', '演示帐套', '青松商贸有限公司');
INSERT INTO Act_VXSys (CompanyCode, AccountNo, AccountName, CompanyName) VALUES ('VX', 'A02', '分店帐套', '青松商贸天津分店');
INSERT INTO VersionInfor (sName, sVersion, sFileName, pict) VALUES ('QS', '1.0.1', 'VxClient.exe', NULL);
INSERT INTO VersionInfor (sName, sVersion, sFileName, pict) VALUES ('QS', '0.9.8', 'VxClient_old.exe', NULL);

------------------------------------------------------------------------------
-- Values at the edges, for the entries of the built-in functions: Null,
-- empty text, negative numbers, halves, dates before 1900 (1850-06-15
-- 18:00 is -18095.75: the fraction counts the time of day away from zero)
-- and after 2100, Chinese text.
------------------------------------------------------------------------------

CREATE TABLE JetValue (
    ID  INTEGER NOT NULL PRIMARY KEY,
    T   VARCHAR(50) COLLATE ZH_NOCASE,
    N   FLOAT,
    D   DATETIME,
    B   BIT
);
INSERT INTO JetValue (ID, T, N, D, B) VALUES (1, '  Abc中文 ', 2.5, 46023.75, -1);
INSERT INTO JetValue (ID, T, N, D, B) VALUES (2, '', -2.5, -18095.75, 0);
INSERT INTO JetValue (ID, T, N, D, B) VALUES (3, NULL, NULL, NULL, NULL);
INSERT INTO JetValue (ID, T, N, D, B) VALUES (4, '123.45', 0.125, 73415.5, -1);
INSERT INTO JetValue (ID, T, N, D, B) VALUES (5, '2024-02-29 10:30:00', 1234567.891, 2958465, 0);
INSERT INTO JetValue (ID, T, N, D, B) VALUES (6, 'Straße 青松', -0.5, 45351, 0);
