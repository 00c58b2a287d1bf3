! Generated table: tests/data/metadata/message_forms.tsv (gfortran -o mf message_forms.f90 && ./mf).
! Reference texts of the number forms used in the metadata readers' messages,
! written by an independent Fortran compiler. One line per case:
! format<TAB>value (as %.17E)<TAB>text between bars.
program message_forms
  implicit none
  character(len=16), parameter :: fmts(9) = [character(len=16) :: &
       '(1PE12.4)', '(1PE12.5)', '(F12.4)', '(F5.2)', '(F8.1)', '(1P,G14.5)', &
       '(F0.1)', '(F0.2)', '(I0)']
  real(8), parameter :: vals(22) = [0.0d0, -0.0d0, 0.5d0, -5.0d0, 9.9d9, -9.9d9, &
       1.0d32, 2.0d10, 0.01d0, 0.0999994d0, 0.09999996d0, 99999.4d0, 99999.6d0, &
       200.0d0, -360.0d0, 360.0d0, 1.0d-6, 1000.5d0, 2.0d6, 12.345d0, 0.125d0, 0.375d0]
  integer, parameter :: widths(9) = [12, 12, 12, 5, 8, 14, 0, 0, 0]
  integer, parameter :: ints(5) = [0, -7, 2147483647, -2147483647, 1000]
  real(4) :: f4(4)
  integer :: i, j, w
  character(len=200) :: s
  do i = 1, size(fmts) - 1
     do j = 1, size(vals)
        write(s, fmts(i)) vals(j)
        w = widths(i)
        if (w == 0) w = len_trim(s)
        write(*, '(A,A,ES25.17E3,A,A,A)') trim(fmts(i)), char(9), vals(j), char(9), '|'//s(1:w)//'|'
     end do
  end do
  ! 4-byte values widened exactly, as the readers print them.
  f4 = [9.9e9, 0.01, 1.0e-6, 1.0e20]
  do i = 1, size(f4)
     write(s, '(F0.1)') f4(i)
     write(*, '(A,A,ES25.17E3,A,A,A)') '(F0.1)', char(9), dble(f4(i)), char(9), '|'//trim(s)//'|'
     write(s, '(1PE12.4)') f4(i)
     write(*, '(A,A,ES25.17E3,A,A,A)') '(1PE12.4)', char(9), dble(f4(i)), char(9), '|'//trim(s)//'|'
  end do
  do j = 1, 5
     write(s, '(I0)') ints(j)
     write(*, '(A,A,I0,A,A,A)') '(I0)', char(9), ints(j), char(9), '|'//trim(s)//'|'
  end do
end program message_forms
