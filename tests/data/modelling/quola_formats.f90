! Reference number texts of the formats Quola's writers use, as gfortran
! writes them: one line per (format, value) with the text between bars.
! Values stay inside each field (no overflow), written from 4-byte reals.
program quola_formats
  implicit none
  character(len=16), parameter :: fmts(21) = [character(len=16) :: &
       '(F10.1)', '(F8.1)', '(F9.1)', '(F14.1)', '(F12.3)', '(F7.4)', '(F6.2)', &
       '(ES10.4E1)', '(ES12.5)', '(ES9.2)', '(ES11.3)', '(ES11.4)', '(ES12.4)', &
       '(ES12.3)', '(ES14.4)', '(ES10.3E1)', '(ES10.3)', &
       '(1P,G10.4E1)', '(1P,G11.4E1)', '(1P,G12.4E1)', '(1P,G12.4)']
  integer, parameter :: widths(21) = [10, 8, 9, 14, 12, 7, 6, 10, 12, 9, 11, 11, 12, 12, 14, 10, 10, &
       10, 11, 12, 12]
  real(4), parameter :: vals(22) = [0.0, 0.0305, 0.061, 0.5, -1.5, 1.215, 12.25, 48.38, &
       50.0, 100.0, 5000.0, 9999.4, 10000.0, 1.0e-7, 0.099995, 0.12345, -125.5, 1234.5678, &
       0.001234, 2.0e3, 3.0e-5, 7.77e6]
  integer, parameter :: ivals(5) = [0, 7, -42, 12345678, 101]
  character(len=64) :: text
  integer :: i, j, ios
  do i = 1, size(fmts)
     do j = 1, size(vals)
        write (text, fmts(i), iostat=ios) vals(j)
        if (ios /= 0) cycle
        if (index(text, '*') > 0) cycle
        write (*, '(A,1X,ES16.9,1X,A)') trim(fmts(i)), vals(j), '|' // text(1:widths(i)) // '|'
     end do
  end do
  do j = 1, size(ivals)
     write (text, '(I8)') ivals(j)
     write (*, '(A,1X,I16,1X,A)') '(I8)', ivals(j), '|' // text(1:8) // '|'
     write (text, '(I0)') ivals(j)
     write (*, '(A,1X,I16,1X,A)') '(I0)', ivals(j), '|' // trim(text) // '|'
  end do
end program quola_formats
