-- The tables of vexo.mdb, an SQLite database. scripts/layout-run-folder.sh makes an empty file
-- from this when the run folder has none.

-- The timetable: one row per announcement. 时间 is the entry's key ("08:05"); 小时 and 分钟
-- read back as integers ("08" is stored as 8). An empty hour or minute stays the empty text.
CREATE TABLE 时间运行 (
  时间 TEXT,
  播放内容 TEXT,
  小时 INTEGER,
  分钟 INTEGER
);

-- The staff records: a key that the database numbers, then the fourteen inputs of the form.
CREATE TABLE 员工信息 (
  序号 INTEGER PRIMARY KEY AUTOINCREMENT,
  员工编号 TEXT,
  姓名 TEXT,
  性别 TEXT,
  年龄 TEXT,
  籍贯 TEXT,
  证件类型 TEXT,
  证件号码 TEXT,
  出生日期 TEXT,
  照片 TEXT,
  简介 TEXT,
  备注 TEXT,
  是否在职 TEXT,
  入职时间 TEXT,
  离职时间 TEXT
);
