@echo off
rem Removes what install.cmd put in place: the program and its guardian, its work
rem directory with Support.cfg, and the program's registry key (WorkDir and the stored
rem answers of its messages). Run it as administrator, with the program closed.
setlocal
set "BASE=%ProgramFiles%"
if defined ProgramFiles(x86) set "BASE=%ProgramFiles(x86)%"
set "TARGET=%BASE%\Vantrel\ZEVOvuZizorev"
set "KEY=HKLM\SOFTWARE\Vantrel\ZEVOvuZizorev"

if exist "%TARGET%\VantrelZEVOvuZizorev.exe" del /f /q "%TARGET%\VantrelZEVOvuZizorev.exe"
if exist "%TARGET%\VantrelZEVOvuZizorev.exe" (
  echo uninstall: cannot remove the program; close it and run this script as administrator.
  exit /b 1
)
if exist "%TARGET%\VantrelZEVOvuZizorevGuard.exe" del /f /q "%TARGET%\VantrelZEVOvuZizorevGuard.exe"
if exist "%TARGET%\Support.cfg" del /f /q "%TARGET%\Support.cfg"
rem Only empty folders go: files someone else put there (a device tool) stay.
rmdir "%TARGET%" 2>nul
rmdir "%BASE%\Vantrel" 2>nul
reg delete "%KEY%" /f /reg:32 >nul 2>&1
rem The vendor key goes too when nothing else lives under it.
set "OTHERS="
for /f "skip=1 delims=" %%L in ('reg query "HKLM\SOFTWARE\Vantrel" /s /reg:32 2^>nul') do set "OTHERS=1"
if not defined OTHERS reg delete "HKLM\SOFTWARE\Vantrel" /f /reg:32 >nul 2>&1
if exist "%TARGET%\" echo uninstall: "%TARGET%" still holds files that install.cmd did not put there; they were left alone.
echo uninstall: Vantrel Fan Control removed.
exit /b 0
