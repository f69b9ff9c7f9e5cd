<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <location filename="../AboutDialog.qml" line="17" />
        <source>Close</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../AboutDialog.qml" line="19" />
        <source>Close the About box</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../AboutDialog.qml" line="40" />
        <source>Vesk Tarnel Converter</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../AboutDialog.qml" line="47" />
        <source>Version %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../AboutDialog.qml" line="52" />
        <source>Made by Vesk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../AboutDialog.qml" line="58" />
        <source>Converts batches of audio files into WAV files with the sample rate, </source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../AboutDialog.qml" line="59" />
        <source>channels and bit depth you choose. Audio is read and converted with SoX.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ActionBar</name>
    <message>
        <location filename="../ActionBar.qml" line="66" />
        <source>Retry failed</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="73" />
        <source>Details…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="75" />
        <source>Each file's outcome, to read or copy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="81" />
        <source>Open output folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="83" />
        <source>Open the folder of the outputs in the file manager</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="93" />
        <source>Progress of the whole batch</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="99" />
        <source>Cancelling…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="99" />
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="102" />
        <source>Stop the conversion; files not finished leave nothing behind</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../ActionBar.qml" line="108" />
        <source>Convert %n file(s)</source>
        <translation><numerusform>Convert %n file</numerusform><numerusform>Convert %n files</numerusform></translation>
    </message>
    <message>
        <location filename="../ActionBar.qml" line="108" />
        <source>Convert</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="118" />
        <source>Convert the listed files (Ctrl+Return)</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../ActionBar.qml" line="125" />
        <source>%1 of %n finished (%2%)</source>
        <translation><numerusform>%1 of %n finished (%2%)</numerusform><numerusform>%1 of %n finished (%2%)</numerusform></translation>
    </message>
    <message>
        <location filename="../ActionBar.qml" line="128" />
        <source>Starting — %1</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../ActionBar.qml" line="130" />
        <source>Converting %1 and %n more — %2</source>
        <translation><numerusform>Converting %1 and %n more — %2</numerusform><numerusform>Converting %1 and %n more — %2</numerusform></translation>
    </message>
    <message>
        <location filename="../ActionBar.qml" line="131" />
        <source>Converting %1 — %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="134" />
        <source>Not started: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../ActionBar.qml" line="138" />
        <source>Add audio files to begin.</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../ActionBar.qml" line="141" />
        <source>%n file(s) ready to convert.</source>
        <translation><numerusform>%n file ready to convert.</numerusform><numerusform>%n files ready to convert.</numerusform></translation>
    </message>
</context>
<context>
    <name>BatchState</name>
    <message>
        <location filename="../BatchState.qml" line="129" />
        <source>Cancelled before it finished; no output was written.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>CreateFolderDialog</name>
    <message>
        <location filename="../CreateFolderDialog.qml" line="13" />
        <source>The output folder does not exist</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../CreateFolderDialog.qml" line="21" />
        <source>Create %1 and convert into it?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../CreateFolderDialog.qml" line="30" />
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../CreateFolderDialog.qml" line="35" />
        <source>Create folder</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>DropTarget</name>
    <message>
        <location filename="../DropTarget.qml" line="33" />
        <source>Drop to add these files and folders</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>FileList</name>
    <message>
        <location filename="../FileList.qml" line="32" />
        <source>Add files…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="34" />
        <location filename="../FileList.qml" line="37" />
        <source>Add audio files (Ctrl+O)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="42" />
        <source>Add folder…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="43" />
        <source>Add every audio file in a folder and its subfolders</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="49" />
        <source>Remove</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="52" />
        <source>Remove the selected files from the list (Delete)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="55" />
        <source>Remove the selected files (Delete)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="60" />
        <source>Clear all</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="63" />
        <source>Remove all files from the list</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="118" />
        <source>Files to convert</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="148" />
        <source>Drop audio files or folders here</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="154" />
        <source>or use Add files… (Ctrl+O) and Add folder…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileList.qml" line="162" />
        <source>No files</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../FileList.qml" line="163" />
        <source>%n file(s), %1 selected</source>
        <translation><numerusform>%n file, %1 selected</numerusform><numerusform>%n files, %1 selected</numerusform></translation>
    </message>
    <message numerus="yes">
        <location filename="../FileList.qml" line="164" />
        <source>%n file(s)</source>
        <translation><numerusform>%n file</numerusform><numerusform>%n files</numerusform></translation>
    </message>
</context>
<context>
    <name>FileModel</name>
    <message>
        <location filename="../FileModel.qml" line="93" />
        <source>Converted before with other settings into %1; it converts again with these.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>FileRow</name>
    <message>
        <location filename="../FileRow.qml" line="32" />
        <source>unreadable header: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileRow.qml" line="88" />
        <source>Unreadable header</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileRow.qml" line="114" />
        <source>converting</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../FileRow.qml" line="125" />
        <source>Progress of %1</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../FileRow.qml" line="144" />
        <source>%n sample(s) clipped</source>
        <translation><numerusform>%n sample clipped</numerusform><numerusform>%n samples clipped</numerusform></translation>
    </message>
    <message>
        <location filename="../FileRow.qml" line="150" />
        <source>Dithered</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>LogDialog</name>
    <message>
        <location filename="../LogDialog.qml" line="34" />
        <location filename="../LogDialog.qml" line="52" />
        <source>Details of the last batch</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../LogDialog.qml" line="61" />
        <source>Copy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../LogDialog.qml" line="66" />
        <source>Close</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>Logic</name>
    <message>
        <location filename="../Logic.js" line="11" />
        <source>CD</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="12" />
        <source>Telephony</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="13" />
        <source>Wideband voice</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="14" />
        <source>Video</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="15" />
        <source>Sampler</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="54" />
        <source>Type the sample rate as a whole number of hertz, e.g. 44100.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="56" />
        <source>The sample rate must be between 1 and %1 Hz.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="62" />
        <source>The channel count must be between 1 and %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="70" />
        <source>The bit depth must be %1 or %2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="75" />
        <source>The suffix cannot contain "/" or "".</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="108" />
        <source>mono</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="110" />
        <source>stereo</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../Logic.js" line="111" />
        <source>%n channel(s)</source>
        <translation><numerusform>%n channel</numerusform><numerusform>%n channels</numerusform></translation>
    </message>
    <message>
        <location filename="../Logic.js" line="142" />
        <source>%1-bit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="151" />
        <source>Converted with warnings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="156" />
        <source>Queued</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="157" />
        <source>Converting</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="158" />
        <source>Done</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="159" />
        <source>Failed</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="160" />
        <source>Cancelled</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="161" />
        <source>Skipped</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="175" />
        <source>Not converted: %1 is the output of %2; choose Keep both to give this file a name of its own.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="177" />
        <source>Not converted: the output already exists.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="186" />
        <source>With this folder and no name suffix, %1 would be written over itself: add a suffix or choose another output folder.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="188" />
        <source>The output of %1 would be written over the input %2: change the suffix or choose another output folder.</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../Logic.js" line="204" />
        <source>%n sample(s) clipped</source>
        <translation><numerusform>%n sample clipped</numerusform><numerusform>%n samples clipped</numerusform></translation>
    </message>
    <message>
        <location filename="../Logic.js" line="206" />
        <source>dithered</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../Logic.js" line="219" />
        <source>%1 converted (%n with warnings)</source>
        <translation><numerusform>%1 converted (%n with warnings)</numerusform><numerusform>%1 converted (%n with warnings)</numerusform></translation>
    </message>
    <message>
        <location filename="../Logic.js" line="220" />
        <source>%1 converted</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="222" />
        <source>%1 failed</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="224" />
        <source>%1 cancelled</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../Logic.js" line="226" />
        <source>%1 skipped</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>OutputPanel</name>
    <message>
        <location filename="../OutputPanel.qml" line="11" />
        <source>Output</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="22" />
        <source>Choose the output folder, or write beside each input.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="31" />
        <source>Beside each input file</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="33" />
        <source>Write each output beside its input file</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="44" />
        <source>Into</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="46" />
        <source>Write all outputs into one folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="55" />
        <source>No folder chosen</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="56" />
        <source>Output folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="61" />
        <source>Choose…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="62" />
        <source>Choose the output folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="80" />
        <source>none</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="81" />
        <source>Name suffix</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="82" />
        <source>Added to each name before .wav</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OutputPanel.qml" line="90" />
        <source>Example: %1</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>OverwriteDialog</name>
    <message numerus="yes">
        <location filename="../OverwriteDialog.qml" line="23" />
        <source>%n output file(s) already exist</source>
        <translation><numerusform>An output file already exists</numerusform><numerusform>%n output files already exist</numerusform></translation>
    </message>
    <message numerus="yes">
        <location filename="../OverwriteDialog.qml" line="24" />
        <source>%n output name(s) taken by another file</source>
        <translation><numerusform>An output name is taken by another file</numerusform><numerusform>%n output names are taken by other files</numerusform></translation>
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="40" />
        <source>Overwrite them with the new conversion, keep both with a numbered name, or skip those files and convert the others?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="42" />
        <source>These outputs belong to other files of this window. Keep both with a numbered name, or skip these files?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="43" />
        <source>Some outputs belong to other files of this window: Overwrite leaves those alone and skips their files. Keep both gives every file here a numbered name.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="63" />
        <source>%1  (the output of %2)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="78" />
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="83" />
        <source>Skip these files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="88" />
        <source>Keep both</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../OverwriteDialog.qml" line="94" />
        <source>Overwrite</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>QuitDialog</name>
    <message>
        <location filename="../QuitDialog.qml" line="12" />
        <source>Stop converting and quit?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../QuitDialog.qml" line="20" />
        <source>Files not finished yet are left out; nothing partial stays on disk. Files already converted stay.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../QuitDialog.qml" line="30" />
        <source>Stop and quit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../QuitDialog.qml" line="38" />
        <source>Keep converting</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>RowMenu</name>
    <message>
        <location filename="../RowMenu.qml" line="20" />
        <source>Open output</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../RowMenu.qml" line="26" />
        <source>Show in folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../RowMenu.qml" line="32" />
        <source>Retry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../RowMenu.qml" line="39" />
        <source>Copy warnings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../RowMenu.qml" line="39" />
        <source>Copy reason</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../RowMenu.qml" line="45" />
        <source>Remove</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>TargetFormat</name>
    <message>
        <location filename="../TargetFormat.qml" line="13" />
        <source>Target format</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="50" />
        <source>Custom</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="65" />
        <source>custom</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="60" />
        <source>The values match no preset</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="61" />
        <source>%1 Hz, %2, %3-bit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="66" />
        <source>%1, %2, %3-bit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="95" />
        <source>Common sample rates</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="97" />
        <source>Sample rate</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="110" />
        <source>Common channel counts</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="112" />
        <source>Channels</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="127" />
        <source>%1-bit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../TargetFormat.qml" line="129" />
        <source>Bit depth</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../main.qml" line="41" />
        <source>Add audio files to begin.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="43" />
        <source>Every file is converted already.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="57" />
        <location filename="../main.qml" line="413" />
        <source>Vesk Tarnel Converter</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <location filename="../main.qml" line="152" />
        <source>%n file(s) already in the list.</source>
        <translation><numerusform>%n file was already in the list.</numerusform><numerusform>%n files were already in the list.</numerusform></translation>
    </message>
    <message>
        <location filename="../main.qml" line="155" />
        <source>No audio found in %1: it is neither an audio file libsox reads nor a folder holding any.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="314" />
        <source>Could not open it: %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="337" />
        <source>Could not open the output folder: %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="420" />
        <source>Audio files to WAV, in one batch</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="426" />
        <source>About</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="428" />
        <source>About Vesk Tarnel Converter</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="452" />
        <source>Add every audio file in a folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="471" />
        <source>Choose the output folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="536" />
        <source>Could not create the output folder: %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <location filename="../main.qml" line="554" />
        <source>Add audio files</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>