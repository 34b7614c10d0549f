@echo off
rem Brings the dates of the automatic entries of the example data up to date: accredate
rem enters the folder given after -C and works on the ACCMST.DAT and ACCAUTO.DAT there.
rem For your own data, put their folder after -C instead, such as -C "D:\ACCOUNTS".
rem
rem -v shows what the run did, or after a failure the report and a line in plain words.
rem The window then waits for a key, but only when Explorer started this file (a
rem double-click): the command interpreter was started for this file alone, so its
rem command line names the file, in a session of a logged-on user (SESSIONNAME). From a
rem command prompt or another batch file the command line is theirs, and a task run
rem whether the user is logged on or not has no SESSIONNAME: they never wait.
setlocal
"%~dp0accredate.exe" -v -C "%~dp0examples"
set status=%ERRORLEVEL%
if not "%status%"=="0" (
  echo.
  echo accredate ended with status %status%.
)
echo(%CMDCMDLINE%| find "%~f0" >nul
if not errorlevel 1 if defined SESSIONNAME pause
exit /b %status%
