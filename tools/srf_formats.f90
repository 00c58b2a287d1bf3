! Reference number texts of the edit descriptors the Surfer export writes
! (script, posting and station tables, blanking polygon, level file), as
! gfortran writes them from 4-byte reals and 4-byte integers: one line per
! (format, value), the text between bars. Fields that overflow (asterisks)
! are left out. Table: tests/data/sections/srf_formats.txt, made with
!   gfortran -o srf_formats tools/srf_formats.f90 && ./srf_formats > tests/data/sections/srf_formats.txt
program srf_formats
  implicit none
  character(len=12), parameter :: fmts(13) = [character(len=12) :: &
       '(F0.1)', '(F0.2)', '(F0.3)', '(F12.1)', '(F12.2)', '(F10.3)', &
       '(ES11.4E1)', '(ES12.5)', '(ES10.3E1)', '(I0)', '(I1)', '(I2)', '(I3.3)']
  real(4), parameter :: vals(24) = [0.0, 0.05, -0.05, 0.125, 0.375, -0.5, 0.5625, 1.0, 2.54, &
       8.5, 12.5, -12.5, 20.0, 250.0, 483.333, 500.025, 1234.5, 10110.0, 481234.5, 7364990.25, &
       -4.0, 3.16227766, 562.341325, 1.0e6]
  integer, parameter :: ivals(7) = [0, 1, 7, 9, 12, 255, 17]
  character(len=64) :: text
  integer :: i, j, ios, w
  do i = 1, 9
     do j = 1, size(vals)
        write (text, fmts(i), iostat=ios) vals(j)
        if (ios /= 0) cycle
        if (index(text, '*') > 0) cycle
        w = len_trim(text)
        if (i > 3) w = field_width(fmts(i))
        write (*, '(A,1X,ES16.9,1X,A)') trim(fmts(i)), vals(j), '|' // text(1:w) // '|'
     end do
  end do
  do i = 10, 13
     do j = 1, size(ivals)
        write (text, fmts(i), iostat=ios) ivals(j)
        if (ios /= 0) cycle
        if (index(text, '*') > 0) cycle
        w = len_trim(text)
        if (i > 10) w = field_width(fmts(i))
        write (*, '(A,1X,I16,1X,A)') trim(fmts(i)), ivals(j), '|' // text(1:w) // '|'
     end do
  end do
contains
  ! The w of "(Xw.d...)" or "(Iw)".
  integer function field_width(f)
    character(len=*), intent(in) :: f
    integer :: a, b
    a = scan(f, '0123456789')
    b = a
    do while (index('0123456789', f(b+1:b+1)) > 0)
       b = b + 1
    end do
    read (f(a:b), *) field_width
  end function field_width
end program srf_formats
