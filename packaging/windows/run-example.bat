@echo off
rem Brings the dates of the automatic entries of the example data up to date: accredate
rem enters the folder given after -C and works on the ACCMST.DAT and ACCAUTO.DAT there.
rem For your own data, put their folder after -C instead, such as -C "D:\ACCOUNTS".
rem
rem A run prints nothing when it succeeds. When it fails, the window stays open with the
rem report until a key is pressed, so that a double-click does not hide it.
setlocal
"%~dp0accredate.exe" -C "%~dp0examples"
set status=%ERRORLEVEL%
if not "%status%"=="0" (
  echo.
  echo accredate ended with status %status%.
  pause
)
exit /b %status%
