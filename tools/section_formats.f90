! Reference number texts of the edit descriptors the section program's
! exports write (Surfer script, posting and station tables, blanking polygon,
! level file; Geosoft map, zone, contour, control and table files; the
! section's logarithmic axis labels), as
! gfortran writes them from 4-byte reals and 4-byte integers: one line per
! (format, value), the text between bars. Fields that overflow (asterisks)
! are left out. Table: tests/data/sections/section_formats.txt, made with
!   gfortran -o section_formats tools/section_formats.f90 && ./section_formats > tests/data/sections/section_formats.txt
program section_formats
  implicit none
  character(len=12), parameter :: rfmts(24) = [character(len=12) :: &
       '(F0.1)', '(F0.2)', '(F0.3)', '(F12.1)', '(F12.2)', '(F10.3)', &
       '(ES11.4E1)', '(ES12.5)', '(ES10.3E1)', &
       '(F5.2)', '(F8.2)', '(F14.2)', '(F14.3)', '(ES12.5E1)', '(ES12.4)', '(ES14.4)', &
       '(1P,G14.4)', '(1P,G15.7)', '(1P,G12.4)', '(1P,E15.6)', '(F6.2)', '(F7.2)', '(F8.5)', '(ES7.1E1)']
  character(len=12), parameter :: ifmts(6) = [character(len=12) :: &
       '(I0)', '(I1)', '(I2)', '(I3.3)', '(I4)', '(I5)']
  real(4), parameter :: vals(36) = [0.0, 0.05, -0.05, 0.125, 0.375, -0.5, 0.5625, 1.0, 2.54, &
       8.5, 12.5, -12.5, 20.0, 250.0, 483.333, 500.025, 1234.5, 10110.0, 481234.5, 7364990.25, &
       -4.0, 3.16227766, 562.341325, 1.0e6, &
       5000.0, 100.0, 0.01, 0.0999949, 0.1, 9999.4, 9999.6, 1.0e4, 1.0e10, -1.0e-5, 0.90, 6.0e-3]
  integer, parameter :: ivals(8) = [0, 1, 7, 9, 12, 255, 17, -1]
  character(len=64) :: text
  integer :: i, j, ios, w
  do i = 1, size(rfmts)
     do j = 1, size(vals)
        write (text, rfmts(i), iostat=ios) vals(j)
        if (ios /= 0) cycle
        if (index(text, '*') > 0) cycle
        w = len_trim(text)
        if (i > 3) w = field_width(rfmts(i))
        write (*, '(A,1X,ES16.9,1X,A)') trim(rfmts(i)), vals(j), '|' // text(1:w) // '|'
     end do
  end do
  do i = 1, size(ifmts)
     do j = 1, size(ivals)
        write (text, ifmts(i), iostat=ios) ivals(j)
        if (ios /= 0) cycle
        if (index(text, '*') > 0) cycle
        w = len_trim(text)
        if (i > 1) w = field_width(ifmts(i))
        write (*, '(A,1X,I16,1X,A)') trim(ifmts(i)), ivals(j), '|' // text(1:w) // '|'
     end do
  end do
contains
  ! The w of "(Xw.d...)", "(1P,Xw.d...)" or "(Iw)".
  integer function field_width(f)
    character(len=*), intent(in) :: f
    integer :: a, b, s
    s = index(f, ',')
    a = s + scan(f(s+1:), '0123456789')
    b = a
    do while (index('0123456789', f(b+1:b+1)) > 0)
       b = b + 1
    end do
    read (f(a:b), *) field_width
  end function field_width
end program section_formats
