[playlist]
File1=/m/a.mp3
Length1=61
Title1=Ar - Ti
File2=b.mp3
Length2=-1
NumberOfEntries=2
Version=2
