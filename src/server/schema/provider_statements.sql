-- What a provider runs when a client opens it without command text, where
-- "select * from" its table would lack the columns the client's datasets
-- name: the names of joined rows and the texts of coded columns, under the
-- names and types the datasets declare. Every other provider of a table runs
-- "select * from" it.
--
-- Each statement follows a line "== provider" and is Jet SQL. The joins are
-- outer joins, so every row of the provider's table comes back, joined to
-- something or not; rows are written back to the provider's own table only.

-- System tables

== pAppUserGroup
select G.*, B.MC as mc
from AppUserGroup G left join BM B on G.bmid = B.ID
order by G.ID

-- Master data

== pKh
select K.*, D.MC as aDQMC, K.QMJE - K.YXJE as aSJJE, V.LevelName as VIPName
from (KH K left join DQ D on K.DQID = D.ID) left join VIPLevel V on K.LevelID = V.ID
order by K.BH

== pGys
select G.*, G.QMJE - G.YXJE as aSJJE, D.MC as aDQMC
from GYS G left join DQ D on G.DQID = D.ID
order by G.BH

== pZh
select Z.*, iif(Z.YHL, '银行存款类', '现金类') as aYHL
from ZH Z
order by Z.MC

== pSfkfs
select S.*, Z.MC as aZHMC
from SFKFS S left join ZH Z on S.ZHID = Z.ID
order by S.ID

== pSrzclb
select L.*, iif(L.SRL, '收入类', '支出类') as aSRL
from SRZCLB L
order by L.BH

== pCk
select C.*, B.MC as bmmc
from CK C left join BM B on C.BMID = B.ID
order by C.XH, C.ID

== pHp
select H.*, C.TypeName as aHPLBMC
from HP H left join Pub_ItemType C on H.HPLBID = C.ItemType
order by H.BH

-- Bill pickers

== pXskdHelp
select Z.ID, Z.DJBH, Z.RQ, Z.JE, switch(Z.XSLX = 1, '现款', Z.XSLX = 2, '挂帐') as aXSLX,
  K.BH as aKHBH, K.MC as aKHMC
from XSKDZB Z left join KH K on Z.KHID = K.ID
order by Z.DJBH

== pCgshHelp
select Z.ID, Z.DJBH, Z.RQ, Z.JE, switch(Z.CGLX = 1, '现款', Z.CGLX = 2, '挂帐') as aCGLX,
  G.BH as aGYSBH, G.MC as aGYSMC
from CGSHZB Z left join GYS G on Z.GYSID = G.ID
order by Z.DJBH

-- Bill headers: the partner's code and name, the warehouse's, the
-- settlement method's and the account's names, the texts of the coded kinds.

== pCgshzb
select Z.*, switch(Z.CGLX = 1, '现款', Z.CGLX = 2, '挂帐') as aCGLX,
  switch(Z.FPLX = 1, '收据', Z.FPLX = 2, '普通发票', Z.FPLX = 3, '增值税发票') as aFPLX,
  G.BH as aGYSBH, G.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC
from (((CGSHZB Z left join GYS G on Z.GYSID = G.ID) left join CK C on Z.CKID = C.ID)
  left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID
order by Z.DJBH

== pCgthzb
select Z.*, switch(Z.THLX = 1, '供应商退现款', Z.THLX = 2, '退款转入预付款') as aTHLX,
  G.BH as aGYSBH, G.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC
from (((CGTHZB Z left join GYS G on Z.GYSID = G.ID) left join CK C on Z.CKID = C.ID)
  left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID
order by Z.DJBH

== pCgddzb
select Z.*, iif(Z.ZT, '是', '否') as aZT, G.BH as aGYSBH, G.MC as aGYSMC
from CGDDZB Z left join GYS G on Z.GYSID = G.ID
order by Z.DJBH

== pCgfkzb
select Z.*, switch(Z.FKLX = 1, '应付款', Z.FKLX = 2, '预付款') as aFKLX,
  G.BH as aGYSBH, G.MC as aGYSMC, S.MC as aSFKFSMC, H.MC as aZHMC
from ((CGFKZB Z left join GYS G on Z.GYSID = G.ID) left join SFKFS S on Z.SFKFSID = S.ID)
  left join ZH H on Z.ZHID = H.ID
order by Z.DJBH

== pXskdzb
select Z.*, switch(Z.XSLX = 1, '现款', Z.XSLX = 2, '挂帐') as aXSLX,
  switch(Z.FPLX = 1, '收据', Z.FPLX = 2, '普通发票', Z.FPLX = 3, '增值税发票') as aFPLX,
  K.BH as aKHBH, K.MC as aKHMC, K.PriceLevel, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC
from (((XSKDZB Z left join KH K on Z.KHID = K.ID) left join CK C on Z.CKID = C.ID)
  left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID
order by Z.DJBH

== pXsthzb
select Z.*, switch(Z.THLX = 1, '退现款给客户', Z.THLX = 2, '退款转入客户预收款') as aTHLX,
  K.BH as aKHBH, K.MC as aKHMC, K.PriceLevel, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC
from (((XSTHZB Z left join KH K on Z.KHID = K.ID) left join CK C on Z.CKID = C.ID)
  left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID
order by Z.DJBH

== pXsddzb
select Z.*, iif(Z.ZT, '是', '否') as aZT, K.BH as aKHBH, K.MC as aKHMC
from XSDDZB Z left join KH K on Z.KHID = K.ID
order by Z.DJBH

== pXsskzb
select Z.*, switch(Z.FKLX = 1, '应收款', Z.FKLX = 2, '预收款') as aFKLX,
  K.BH as aKHBH, K.MC as aKHMC, S.MC as aSFKFSMC, H.MC as aZHMC
from ((XSSKZB Z left join KH K on Z.KHID = K.ID) left join SFKFS S on Z.SFKFSID = S.ID)
  left join ZH H on Z.ZHID = H.ID
order by Z.DJBH

== pLlzb
select Z.*, C.MC as aCKMC, Y.BMID, B.MC as aBMMC
from ((LLZB Z left join CK C on Z.CKID = C.ID) left join YG Y on Z.YGID = Y.ID)
  left join BM B on Y.BMID = B.ID
order by Z.DJBH

== pTlzb
select Z.*, C.MC as aCKMC
from TLZB Z left join CK C on Z.CKID = C.ID
order by Z.DJBH

== pCpjczb
select Z.*, C.MC as aCKMC
from CPJCZB Z left join CK C on Z.CKID = C.ID
order by Z.DJBH

== pKcpdzb
select Z.*, C.MC as aCKMC
from KCPDZB Z left join CK C on Z.CKID = C.ID
order by Z.DJBH

== pCkdbzb
select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC
from (CKDBZB Z left join CK DC on Z.DCCID = DC.ID) left join CK DR on Z.DRCID = DR.ID
order by Z.DJBH

== pQtkcbdzb
select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC,
  switch(Z.CRLX = 2, '入库类', Z.CRLX = 1, '出库类') as aCRLX,
  iif(L.THBZ, '需要', '不需要') as aTH
from (QTKCBDZB Z left join CK C on Z.CKID = C.ID) left join QTKCBDLX L on Z.QTKCBDLXID = L.ID
order by Z.DJBH

== pFykzzb
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC, G.MC as aGYSMC
from ((FYKZZB Z left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID)
  left join GYS G on Z.GYSID = G.ID
order by Z.DJBH

== pQtsrzb
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC, K.MC as aKHMC
from ((QTSRZB Z left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID)
  left join KH K on Z.KHID = K.ID
order by Z.DJBH

== pLskdzb
select Z.*, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, V.VIPName, K.PriceLevel
from ((LSKDZB Z left join KH K on Z.KHID = K.ID) left join CK C on Z.CKID = C.ID)
  left join VIP V on Z.VIPID = V.ID
order by Z.DJBH

-- Bill lines: the item's code, name, size (GG) and unit (and, where the
-- bill shows them, its costing method and category).

== pCgsh
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID, P.TypeName
from (CGSH M left join HP H on M.HPID = H.ID) left join Pub_ItemType P on H.HPLBID = P.ItemType
order by M.ZBID, M.HH

== pCgth
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID, P.TypeName
from (CGTH M left join HP H on M.HPID = H.ID) left join Pub_ItemType P on H.HPLBID = P.ItemType
order by M.ZBID, M.HH

== pCgdd
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW
from CGDD M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pXskd
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID
from XSKD M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pXsth
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW
from XSTH M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pXsdd
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW
from XSDD M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pLl
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID, P.TypeName
from (LL M left join HP H on M.HPID = H.ID) left join Pub_ItemType P on H.HPLBID = P.ItemType
order by M.ZBID, M.HH

== pTl
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID, P.TypeName
from (TL M left join HP H on M.HPID = H.ID) left join Pub_ItemType P on H.HPLBID = P.ItemType
order by M.ZBID, M.HH

== pCpjc
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW
from CPJC M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pKcpd
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW
from KCPD M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pCkdb
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW
from CKDB M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pQtkcbd
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID
from QTKCBD M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pLskd
select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW
from LSKD M left join HP H on M.HPID = H.ID
order by M.ZBID, M.HH

== pFykz
select M.*, L.BH as aBH, L.MC as aMC
from FYKZ M left join SRZCLB L on M.SRZCLBID = L.ID
order by M.ZBID, M.HH

== pQtsr
select M.*, L.BH as aBH, L.MC as aMC
from QTSR M left join SRZCLB L on M.SRZCLBID = L.ID
order by M.ZBID, M.HH

-- The bank register, members and employees

== pYhckqk
select Q.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC
from (YHCKQK Q left join ZH ZC on Q.ZCZHID = ZC.ID) left join ZH ZR on Q.ZRZHID = ZR.ID
order by Q.RQ, Q.ID

== pVIP
select V.*, L.LevelName, L.ZK
from VIP V left join VIPLevel L on V.LevelID = L.ID
order by V.VIPCardID

== pYg
select Y.*, B.MC as aBMMC, L.MC as aYGLBMC, iif(Y.YWYBZ, '是', '否') as aYWYBZ,
  switch(Y.JSFF = 1, '月薪', Y.JSFF = 2, '计件') as aJSFF, iif(Y.LZ, '是', '否') as aLZ
from (YG Y left join BM B on Y.BMID = B.ID) left join YGLB L on Y.YGLBID = L.ID
order by Y.BH
