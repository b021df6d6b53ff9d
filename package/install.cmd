@echo off
rem Installs Vantrel Fan Control for all users. Run it as administrator from the
rem unpacked folder. The program and its work directory go under the program-files
rem folder, which only administrators can change: the program runs with administrator
rem rights and starts the device tools it finds in its work directory.
setlocal
set "SOURCE=%~dp0"
set "BASE=%ProgramFiles%"
if defined ProgramFiles(x86) set "BASE=%ProgramFiles(x86)%"
set "TARGET=%BASE%\Vantrel\ZEVOvuZizorev"
set "KEY=HKLM\SOFTWARE\Vantrel\ZEVOvuZizorev"

for %%F in (VantrelZEVOvuZizorev.exe VantrelZEVOvuZizorevGuard.exe) do (
  if not exist "%SOURCE%%%F" (
    echo install: %%F is not beside this script.
    exit /b 1
  )
)
if not exist "%TARGET%\" mkdir "%TARGET%"
if not exist "%TARGET%\" goto no_rights
copy /y "%SOURCE%VantrelZEVOvuZizorev.exe" "%TARGET%\" >nul
if errorlevel 1 goto no_rights
rem The guardian hands the fans back should the program die; it must sit beside it.
copy /y "%SOURCE%VantrelZEVOvuZizorevGuard.exe" "%TARGET%\" >nul
if errorlevel 1 goto no_rights
rem A Support.cfg already there may hold the administrator's own cards: keep it.
if exist "%TARGET%\Support.cfg" goto keep_config
copy /y "%SOURCE%Support.cfg" "%TARGET%\" >nul
if errorlevel 1 goto no_rights
goto registry
:keep_config
echo install: keeping the existing "%TARGET%\Support.cfg"
:registry
rem The program is 32-bit: its registry is the 32-bit view.
reg add "%KEY%" /v WorkDir /t REG_SZ /d "%TARGET%" /f /reg:32 >nul
if errorlevel 1 goto no_rights
echo install: Vantrel Fan Control is in "%TARGET%"
echo install: start "%TARGET%\VantrelZEVOvuZizorev.exe" (it asks for administrator rights)
exit /b 0

:no_rights
echo install: could not write "%TARGET%" or "%KEY%"; run this script as administrator.
exit /b 1
