; The benchmark's peer: the installer's job as an NSIS installer does it.
; One page with the two directories, each in a box with a "..." folder
; button; Install writes Path.incl and halvex.sce into the toolbox
; directory, starts "nmake /f Makefile.mak" without waiting, and ends.
; Built with Debian's makensis by bench/CMakeLists.txt:
;   makensis -DOUTFILE=<exe> halvex-peer.nsi

Unicode true
SetCompressor /SOLID lzma
!ifndef OUTFILE
  !define OUTFILE halvex-peer.exe
!endif
OutFile "${OUTFILE}"

Name "Halvex"
Caption "Halvex Setup (NSIS peer)"
; As halvex-setup.exe: the user's rights, visual styles, its own scaling.
RequestExecutionLevel user
XPStyle on
ManifestDPIAware true

!include LogicLib.nsh
!include nsDialogs.nsh
!include WordFunc.nsh

Var ScilabBox
Var HalvexBox

Page custom ShowDirectories InstallIntoDirectories

; makensis wants a section; the page's Install does the work, so there is
; no page of sections to run (its warning is expected).
!pragma warning disable 8000
Section
SectionEnd

Function ShowDirectories
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 12u "Scilab Directory"
  Pop $0
  ${NSD_CreateText} 0 14u 90% 14u "C:\scilab\scilab-2.6"
  Pop $ScilabBox
  ${NSD_CreateBrowseButton} 92% 14u 8% 14u "..."
  Pop $0
  ${NSD_OnClick} $0 BrowseScilab
  ${NSD_CreateLabel} 0 40u 100% 12u "Halvex Directory"
  Pop $0
  ${NSD_CreateText} 0 54u 90% 14u "C:\scilab\halvex"
  Pop $HalvexBox
  ${NSD_CreateBrowseButton} 92% 54u 8% 14u "..."
  Pop $0
  ${NSD_OnClick} $0 BrowseHalvex
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:Install"
  nsDialogs::Show
FunctionEnd

; The chosen folder into the box; a cancelled dialog leaves the box.
Function BrowseInto
  Pop $1
  ${NSD_GetText} $1 $2
  nsDialogs::SelectFolderDialog "" $2
  Pop $2
  ${If} $2 != error
    ${NSD_SetText} $1 $2
  ${EndIf}
FunctionEnd

Function BrowseScilab
  Pop $0
  Push $ScilabBox
  Call BrowseInto
FunctionEnd

Function BrowseHalvex
  Pop $0
  Push $HalvexBox
  Call BrowseInto
FunctionEnd

; Ends the installer with a message box when the last file call failed.
!macro StopOnError what
  ${If} ${Errors}
    MessageBox MB_ICONSTOP|MB_OK `Cannot ${what}.`
    Quit
  ${EndIf}
!macroend

; $R0, $R1: the directories as typed; $R2, $R3: with forward slashes.
Function InstallIntoDirectories
  ${NSD_GetText} $ScilabBox $R0
  ${NSD_GetText} $HalvexBox $R1
  ${WordReplace} $R0 "\" "/" "+" $R2
  ${WordReplace} $R1 "\" "/" "+" $R3

  ClearErrors
  FileOpen $0 "$R1\Path.incl" w
  !insertmacro StopOnError 'write "$R1\Path.incl"'
  FileWrite $0 "SCIDIR=$R2$\r$\n"
  FileWrite $0 "HALVEXDIR=$R3$\r$\n"
  FileWrite $0 "HALVEXDIR1=$R1$\r$\n"
  FileWrite $0 "SCIDIR1=$R0$\r$\n"
  FileClose $0
  !insertmacro StopOnError 'write "$R1\Path.incl"'

  FileOpen $0 "$R1\halvex.sce" w
  !insertmacro StopOnError 'write "$R1\halvex.sce"'
  FileWrite $0 "mode(-1)$\r$\n"
  FileWrite $0 "// Path $\r$\n"
  FileWrite $0 "HALVEX='$R3';$\r$\n"
  FileWrite $0 "$\r$\n"
  FileWrite $0 "// Macros $\r$\n"
  FileWrite $0 "printf('Loading Halvex macros ...')$\r$\n"
  FileWrite $0 "halvexlib=lib(HALVEX+'/macros/halvex/');$\r$\n"
  FileWrite $0 "$\r$\n"
  FileWrite $0 "// Routines$\r$\n"
  FileWrite $0 "printf('Loading Halvex routines ...')$\r$\n"
  FileWrite $0 "functions=['ilu0';'ilut';'ilutp';'iluk';'ilud';'iludp';'milu0';'splsolve';'spusolve';'triangular';'mminfo';'mmread';'mmwrite'];$\r$\n"
  FileWrite $0 "addinter(HALVEX+'/routines/halvex/libhalvex.dll','libhalvex',functions);$\r$\n"
  FileWrite $0 "$\r$\n"
  FileWrite $0 "// Help$\r$\n"
  FileWrite $0 "printf('Loading Halvex help pages ...')$\r$\n"
  FileWrite $0 "%helps = [%helps;$\r$\n"
  FileWrite $0 "HALVEX+'/man/halvex','Halvex functions';$\r$\n"
  FileWrite $0 "];$\r$\n"
  FileWrite $0 "$\r$\n"
  FileWrite $0 "// Demos$\r$\n"
  FileWrite $0 "printf('Preparing Halvex demos ...')$\r$\n"
  FileWrite $0 "demolist = [demolist;$\r$\n"
  FileWrite $0 "'Halvex' , HALVEX+'/demos/halvex/halvex.dem';$\r$\n"
  FileWrite $0 "];$\r$\n"
  FileWrite $0 "$\r$\n"
  FileWrite $0 "// Message$\r$\n"
  FileWrite $0 "printf('---------------------------------------')$\r$\n"
  FileWrite $0 "printf('Halvex toolbox has just been installed.')$\r$\n"
  FileWrite $0 "printf('To know new available functions:')$\r$\n"
  FileWrite $0 "printf('At Scilab prompt, enter:')$\r$\n"
  FileWrite $0 "printf('--> help halvex')$\r$\n"
  FileWrite $0 "printf('---------------------------------------')$\r$\n"
  FileWrite $0 "$\r$\n"
  FileClose $0
  !insertmacro StopOnError 'write "$R1\halvex.sce"'

  ; In the installer's current directory, as halvex-setup.exe does.
  Exec "nmake /f Makefile.mak"
  !insertmacro StopOnError 'start "nmake /f Makefile.mak"'
  Quit
FunctionEnd
