-- The empty catalogue shipped in the web root, with the two sample albums.
-- Their folders are placeholders: start-up points them at home/sample1 and
-- home/sample2. Every text compares without regard to letter case.
PRAGMA journal_mode = WAL;

CREATE TABLE t_folder (
  f_id        TEXT COLLATE NOCASE,
  f_alias     TEXT COLLATE NOCASE,
  f_directory TEXT COLLATE NOCASE,
  f_descript  TEXT COLLATE NOCASE
);
-- Ids are not unique: two albums made in the same millisecond share one.
CREATE INDEX ix_folder_id ON t_folder (f_id);
CREATE UNIQUE INDEX ix_folder_alias ON t_folder (f_alias);

CREATE TABLE t_tag (
  f_name   TEXT COLLATE NOCASE,
  f_create TEXT COLLATE NOCASE,
  f_modify TEXT COLLATE NOCASE,
  f_tag    TEXT COLLATE NOCASE
);
CREATE INDEX ix_tag_file ON t_tag (f_name, f_create, f_modify);

INSERT INTO t_folder (f_id, f_alias, f_directory, f_descript) VALUES
  ('sample1', 'Sample Photos', 'sample1',
   'Photos that come with Tessaly. Browse them, run a slide show or tag one.'),
  ('sample2', 'Sample Wallpapers', 'sample2',
   'More pictures to try the gallery with. Add your own albums in the album manager.');
