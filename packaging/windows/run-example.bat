@echo off
rem Brings the dates of the automatic entries of the example data up to date: accredate
rem enters the folder given after -C and works on the ACCMST.DAT and ACCAUTO.DAT there.
rem For your own data, put their folder after -C instead, such as -C "D:\ACCOUNTS".
rem
rem -v shows what the run did, or after a failure the report and a line in plain words.
rem The window then waits for a key, but only when Explorer started this file (a
rem double-click): the command interpreter was started for this file alone, with the
rem command line /c ""FILE" " (a space before its last quote), in a session of a logged-on
rem user (SESSIONNAME). From a command prompt, another batch file or PowerShell (whose
rem command line ends ""FILE"") the command line is another, and a task run whether the
rem user is logged on or not has no SESSIONNAME: they never wait.
setlocal
"%~dp0accredate.exe" -v -C "%~dp0examples"
set status=%ERRORLEVEL%
if not "%status%"=="0" (
  echo.
  echo accredate ended with status %status%.
)
rem Explorer's command line without its quotes ends in the file's name and a space; the
rem quotes go first, so that each line below holds one pair, around the whole text, and no
rem character of a folder's name (& ^ ! ( or a space) is read as part of a command.
set "cmdline=%CMDCMDLINE:"=%"
set "explorer=%ComSpec% /c %~f0 "
if defined SESSIONNAME if /i "%cmdline%"=="%explorer%" pause
exit /b %status%
